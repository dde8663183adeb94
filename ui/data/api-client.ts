// Every HTTP exchange with a Vantle server: the headers, time limits, the one shared
// token refresh, the switch to a fallback address and the wake-up watch. The session
// (tokens included) is kept by a `SessionVault`, never by the client itself.
import { ApiError } from './api-error';
import type { SessionVault } from './session-vault';
import type { SiteInfo } from './site';

export interface User {
  id: string;
  email: string;
  name: string;
  emailVerified: boolean;
  avatarUrl?: string;
}

export interface Session {
  accessToken: string;
  refreshToken: string;
  expiresAt: string;
  user: User;
}

/** A body sent as it is: a form (the platform sets its boundary) or binary bytes. */
export type RawBody = FormData | Blob | ArrayBuffer | Uint8Array;

export interface CallOptions {
  /** Send the bearer token and refresh on 401 (default true). */
  auth?: boolean;
  /** Milliseconds before the call is aborted (30 000; at least 300 000 for forms and bytes). */
  timeout?: number;
  headers?: Record<string, string>;
}

export interface ApiClientOptions {
  baseUrl: string;
  /** The client kind sent as X-Vantle-Client. */
  client: string;
  version: string;
  /** Other addresses to try, in order, when the current one gives no answer. */
  fallbacks?: readonly string[];
  vault: SessionVault;
  /** The platform's fetch; tests pass one that can cut the connection. */
  fetch?: typeof fetch;
  /** The time limit of an ordinary call (30 000 ms); a test of lost answers shortens it. */
  callTimeout?: number;
}

export const CALL_TIMEOUT = 30_000;
export const LONG_TIMEOUT = 300_000;
export const HEALTH_TIMEOUT = 8000;
const WAKE_TICK = 15_000;
const WAKE_GAP = 150_000;
const REFRESH_MARGIN = 60_000;

/** An id for this run: a random UUID, else the time and random digits in base 36. */
export function makeInstanceId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    return crypto.randomUUID();
  }
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

function isRawBody(body: unknown): body is RawBody {
  return (
    (typeof FormData !== 'undefined' && body instanceof FormData) ||
    (typeof Blob !== 'undefined' && body instanceof Blob) ||
    body instanceof ArrayBuffer ||
    body instanceof Uint8Array
  );
}

function readSession(text: string | null): Session | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (
      typeof value === 'object' &&
      value !== null &&
      typeof (value as Session).accessToken === 'string' &&
      typeof (value as Session).refreshToken === 'string' &&
      typeof (value as Session).user?.id === 'string'
    ) {
      return value as Session;
    }
  } catch {
    // Unreadable text counts as no session.
  }
  return null;
}

export class ApiClient {
  baseUrl: string;
  readonly client: string;
  readonly version: string;
  readonly instance = makeInstanceId();
  /** Called when the server refuses to refresh the session. */
  onSignedOut: (() => void) | undefined;

  private fallbacks: string[];
  private session: Session | null = null;
  private readonly vault: SessionVault;
  private readonly fetcher: typeof fetch;
  private readonly callTimeout: number;
  private readonly inFlight = new Set<AbortController>();
  private refreshing: Promise<boolean> | undefined;
  private switching: Promise<boolean> | undefined;
  private saving: Promise<void> = Promise.resolve();
  private readonly wakeListeners = new Set<() => void>();
  private wakeTimer: ReturnType<typeof setInterval> | undefined;
  private lastTick = 0;
  private readonly online = () => this.wake(false);

  private constructor(options: ApiClientOptions) {
    this.baseUrl = options.baseUrl.replace(/\/+$/, '');
    this.client = options.client;
    this.version = options.version;
    this.fallbacks = [...(options.fallbacks ?? [])];
    this.vault = options.vault;
    this.fetcher = options.fetch ?? ((input, init) => fetch(input, init));
    this.callTimeout = options.callTimeout ?? CALL_TIMEOUT;
  }

  /** A client for an address, with the session its vault keeps (none when unreadable). */
  static async open(options: ApiClientOptions): Promise<ApiClient> {
    const api = new ApiClient(options);
    let text: string | null = null;
    try {
      text = await options.vault.load();
    } catch {
      text = null;
    }
    api.session = readSession(text);
    return api;
  }

  get user(): User | null {
    return this.session?.user ?? null;
  }
  get signedIn(): boolean {
    return this.session !== null;
  }
  get needsVerification(): boolean {
    return this.session !== null && this.session.user.emailVerified === false;
  }
  get serverUrl(): string {
    return this.baseUrl;
  }
  get apiBase(): string {
    return `${this.baseUrl}/v1`;
  }
  /** The access token as it is now, for the event stream's query. */
  get accessToken(): string | null {
    return this.session?.accessToken ?? null;
  }

  /** Waits until every session change so far has reached the vault. */
  settled(): Promise<void> {
    return this.saving;
  }

  private setSession(session: Session | null): void {
    this.session = session;
    const text = session ? JSON.stringify(session) : null;
    // Saves run in order, so the vault ends with the last session.
    this.saving = this.saving.then(() => this.vault.save(text)).catch(() => undefined);
  }

  /** One HTTP exchange, the response unread. No answer at all tries a fallback address. */
  async raw(method: string, path: string, body?: unknown, options: CallOptions = {}) {
    try {
      return await this.send(method, path, body, options);
    } catch (err) {
      if (this.fallbacks.length > 0 && (await this.switchAddress())) {
        return this.send(method, path, body, options);
      }
      throw err;
    }
  }

  private async send(
    method: string,
    path: string,
    body: unknown,
    options: CallOptions,
  ): Promise<Response> {
    const raw = isRawBody(body);
    const headers: Record<string, string> = {
      'X-Vantle-Client': this.client,
      'X-Vantle-Version': this.version,
      'X-Vantle-Instance': this.instance,
      ...options.headers,
    };
    if (!(typeof FormData !== 'undefined' && body instanceof FormData)) {
      headers['Content-Type'] = raw
        ? (body instanceof Blob && body.type) || 'application/octet-stream'
        : 'application/json';
    }
    if (options.auth !== false && this.session) {
      headers['Authorization'] = `Bearer ${this.session.accessToken}`;
    }
    let timeout = options.timeout ?? this.callTimeout;
    if (raw) timeout = Math.max(timeout, LONG_TIMEOUT);
    const controller = new AbortController();
    this.inFlight.add(controller);
    const timer = setTimeout(() => {
      controller.abort();
      this.inFlight.delete(controller);
    }, timeout);
    try {
      return await this.fetcher(`${this.apiBase}${path}`, {
        method,
        headers,
        body: body === undefined ? undefined : raw ? (body as BodyInit) : JSON.stringify(body),
        signal: controller.signal,
      });
    } finally {
      clearTimeout(timer);
      this.inFlight.delete(controller);
    }
  }

  /** 204 gives nothing; an answer outside 200-299 becomes an `ApiError`. */
  async parse<T>(response: Response): Promise<T> {
    if (response.status === 204) return undefined as T;
    let body: unknown = {};
    try {
      body = await response.json();
    } catch {
      body = {};
    }
    if (response.status < 200 || response.status > 299) {
      throw ApiError.fromBody(response.status, body);
    }
    return body as T;
  }

  /** A call answered as JSON; a 401 with a session refreshes it once and tries again. */
  async request<T>(
    method: string,
    path: string,
    body?: unknown,
    options: CallOptions = {},
  ): Promise<T> {
    const used = this.session?.accessToken;
    let response = await this.raw(method, path, body, options);
    if (response.status === 401 && options.auth !== false && this.session) {
      // A token renewed since this call left needs no second refresh.
      const renewed = this.session.accessToken !== used;
      if (renewed || (await this.refresh())) response = await this.raw(method, path, body, options);
    }
    return this.parse<T>(response);
  }

  /** A binary download (five minutes to arrive). */
  async blob(path: string): Promise<Blob> {
    const options = { timeout: LONG_TIMEOUT };
    let response = await this.raw('GET', path, undefined, options);
    if (response.status === 401 && this.session && (await this.refresh())) {
      response = await this.raw('GET', path, undefined, options);
    }
    if (response.status < 200 || response.status > 299) return this.parse<never>(response);
    return response.blob();
  }

  /** The access token, refreshed first when it ends within a minute; null without a session. */
  async freshToken(): Promise<string | null> {
    if (!this.session) return null;
    const ends = Date.parse(this.session.expiresAt);
    if (!Number.isFinite(ends) || ends - Date.now() < REFRESH_MARGIN) await this.refresh();
    return this.session?.accessToken ?? null;
  }

  /** Exchanges the refresh token; concurrent callers share the one running exchange. */
  refresh(): Promise<boolean> {
    this.refreshing ??= this.runRefresh().finally(() => {
      this.refreshing = undefined;
    });
    return this.refreshing;
  }

  private async runRefresh(): Promise<boolean> {
    const session = this.session;
    if (!session) return false;
    let response: Response;
    try {
      response = await this.raw(
        'POST',
        '/auth/refresh',
        { refreshToken: session.refreshToken },
        { auth: false },
      );
    } catch {
      return false;
    }
    if (response.status === 401) {
      this.setSession(null);
      this.onSignedOut?.();
      return false;
    }
    if (!response.ok) return false;
    try {
      this.setSession(await this.parse<Session>(response));
      return true;
    } catch {
      return false;
    }
  }

  /** True when the server at an address answers below 500 within eight seconds. */
  async healthy(address: string = this.baseUrl): Promise<boolean> {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), HEALTH_TIMEOUT);
    try {
      const response = await this.fetcher(`${address}/healthz`, { signal: controller.signal });
      return response.status < 500;
    } catch {
      return false;
    } finally {
      clearTimeout(timer);
    }
  }

  private switchAddress(): Promise<boolean> {
    this.switching ??= this.runSwitch().finally(() => {
      this.switching = undefined;
    });
    return this.switching;
  }

  private async runSwitch(): Promise<boolean> {
    if (await this.healthy()) return false;
    for (const address of this.fallbacks) {
      if (address === this.baseUrl) continue;
      if (await this.healthy(address)) {
        const old = this.baseUrl;
        this.fallbacks = [old, ...this.fallbacks.filter((a) => a !== address && a !== old)];
        this.baseUrl = address;
        return true;
      }
    }
    return false;
  }

  /** A server path made absolute; full addresses stay as they are. */
  assetUrl(path: string | null | undefined): string | undefined {
    if (!path) return undefined;
    if (path.startsWith('http:') || path.startsWith('https:')) return path;
    return `${this.baseUrl}${path}`;
  }

  /**
   * Calls `listener` after the computer slept (two ticks of 15 s more than 150 s apart;
   * every call in flight is aborted first) and when the network comes back.
   */
  onWake(listener: () => void): () => void {
    this.wakeListeners.add(listener);
    if (!this.wakeTimer) {
      this.lastTick = Date.now();
      this.wakeTimer = setInterval(() => {
        const now = Date.now();
        const slept = now - this.lastTick > WAKE_GAP;
        this.lastTick = now;
        if (slept) this.wake(true);
      }, WAKE_TICK);
      if (typeof window !== 'undefined') window.addEventListener('online', this.online);
    }
    return () => {
      this.wakeListeners.delete(listener);
      if (this.wakeListeners.size === 0 && this.wakeTimer) {
        clearInterval(this.wakeTimer);
        this.wakeTimer = undefined;
        if (typeof window !== 'undefined') window.removeEventListener('online', this.online);
      }
    };
  }

  private wake(slept: boolean): void {
    if (slept) {
      for (const controller of this.inFlight) controller.abort();
      this.inFlight.clear();
    }
    for (const listener of [...this.wakeListeners]) listener();
  }

  // Account calls. Those answering a session keep it; those answering a user replace it.

  async signup(email: string, name: string, password: string): Promise<Session> {
    return this.keep(
      await this.request<Session>(
        'POST',
        '/auth/signup',
        { email, name, password },
        { auth: false },
      ),
    );
  }

  async login(email: string, password: string): Promise<Session> {
    return this.keep(
      await this.request<Session>('POST', '/auth/login', { email, password }, { auth: false }),
    );
  }

  forgotPassword(email: string): Promise<{ resendIn?: number }> {
    return this.request('POST', '/auth/forgot', { email }, { auth: false });
  }

  async resetPassword(email: string, code: string, password: string): Promise<Session> {
    return this.keep(
      await this.request<Session>(
        'POST',
        '/auth/reset',
        { email, code, password },
        { auth: false },
      ),
    );
  }

  async verifyEmail(code: string): Promise<User> {
    return this.setUser(await this.request<User>('POST', '/auth/verify', { code }));
  }

  resendCode(): Promise<{ resendIn?: number }> {
    return this.request('POST', '/auth/resend');
  }

  /** Forgets the session at once, then tells the server (its errors are ignored). */
  async logout(): Promise<void> {
    const session = this.session;
    this.setSession(null);
    await this.saving;
    if (!session) return;
    try {
      await this.raw(
        'POST',
        '/auth/logout',
        { refreshToken: session.refreshToken },
        { auth: false },
      );
    } catch {
      // Signing out on this device does not depend on the server hearing of it.
    }
  }

  async reloadUser(): Promise<User> {
    return this.setUser(await this.request<User>('GET', '/me'));
  }

  async updateProfile(name: string): Promise<User> {
    return this.setUser(await this.request<User>('PATCH', '/me', { name }));
  }

  async setAvatar(picture: Blob): Promise<User> {
    return this.setUser(await this.request<User>('PUT', '/me/avatar', picture));
  }

  async removeAvatar(): Promise<User> {
    return this.setUser(await this.request<User>('DELETE', '/me/avatar'));
  }

  setUser(user: User): User {
    if (this.session) this.setSession({ ...this.session, user });
    return user;
  }

  site(): Promise<SiteInfo> {
    return this.request('GET', '/site', undefined, { auth: false });
  }

  private keep(session: Session): Session {
    this.setSession(session);
    return session;
  }
}
