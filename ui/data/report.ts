// The one error reporter: every failure a view or action hits ends here as a toast.
import { toast } from 'svelte-sonner';

export type Reporter = (message: string) => void;

export const toastError: Reporter = (message) => {
  toast.error(message);
};

/** The error's message, or the rejected value itself when it is not an error object. */
export function errorText(err: unknown): string {
  if (err instanceof Error) return err.message;
  if (typeof err === 'string') return err;
  try {
    return JSON.stringify(err) ?? String(err);
  } catch {
    return String(err);
  }
}
