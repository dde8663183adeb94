// A refusal by the server: its message is the person's text, with the status, the
// server's code and any per-field messages a form shows beside its fields.
export class ApiError extends Error {
  readonly status: number;
  readonly code: string;
  readonly fields: Record<string, string>;

  constructor(status: number, code: string, message: string, fields: Record<string, string> = {}) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
    this.fields = fields;
  }

  /** Built from an answer's status and its parsed body (`{"error":{code,message,fields}}`). */
  static fromBody(status: number, body: unknown): ApiError {
    const error = isRecord(body) && isRecord(body['error']) ? body['error'] : {};
    const code = typeof error['code'] === 'string' ? error['code'] : 'unknown';
    const message =
      typeof error['message'] === 'string' && error['message'] !== ''
        ? error['message']
        : `Request failed (${status})`;
    const fields: Record<string, string> = {};
    if (isRecord(error['fields'])) {
      for (const [key, value] of Object.entries(error['fields'])) {
        if (typeof value === 'string') fields[key] = value;
      }
    }
    return new ApiError(status, code, message, fields);
  }
}

/**
 * A refusal that sending again cannot change: a 4xx other than 401 (the session is
 * refreshed), 408 and 429 (try later), or an address not yet confirmed.
 */
export function isPermanent(err: unknown): err is ApiError {
  return (
    err instanceof ApiError &&
    err.status >= 400 &&
    err.status <= 499 &&
    err.status !== 401 &&
    err.status !== 408 &&
    err.status !== 429 &&
    err.code !== 'email_unverified'
  );
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}
