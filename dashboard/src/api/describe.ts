// The text of an error notice: a known error code in the UI language, else
// the operation's label with the server's message (or the status).
import type { i18n as I18n } from 'i18next';
import { ApiError } from './client';

export function describeError(i18n: I18n, err: unknown, label: string): string {
  if (err instanceof ApiError) {
    const key = `apiErrors.${err.code}`;
    if (err.code && i18n.exists(key)) return i18n.t(key, { detail: err.detail ?? '', status: err.status });
    return `${label}: ${err.serverText ?? err.status}`;
  }
  return err instanceof Error ? err.message : String(err);
}
