// Requests to the tracker's JSON API (same origin, session cookie).
//
// Three outcomes besides success: a 401 means the session is gone, so the
// page reloads itself once and the tracker serves its sign-in page; a failure
// at the network level means the tracker is not running; anything else is an
// ApiError carrying the error body.

export class ApiError extends Error {
  readonly status: number;
  readonly code?: string;
  readonly detail?: string;
  /** The server's `error` text, when the answer had an error body. */
  readonly serverText?: string;

  constructor(status: number, body: { error?: string; code?: string; detail?: string } | null) {
    super(body?.error || `HTTP ${status}`);
    this.name = 'ApiError';
    this.status = status;
    this.code = body?.code || undefined;
    this.detail = body?.detail || undefined;
    this.serverText = body?.error || undefined;
  }
}

export class NotRunningError extends Error {
  constructor(cause: unknown) {
    super('the tracker cannot be reached', { cause });
    this.name = 'NotRunningError';
  }
}

export const isNotFound = (err: unknown) => err instanceof ApiError && err.status === 404;

export type Query = Record<string, string | number | undefined>;

export interface Api {
  get<T>(path: string, query?: Query): Promise<T>;
  send(method: 'PUT' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<void>;
}

export interface ApiOptions {
  fetch?: typeof fetch;
  reload?: () => void;
}

function withQuery(path: string, query?: Query): string {
  if (!query) return path;
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query)) if (value !== undefined) params.set(name, String(value));
  const text = params.toString();
  return text ? `${path}?${text}` : path;
}

async function errorBody(response: Response): Promise<{ error?: string; code?: string; detail?: string } | null> {
  try {
    const body: unknown = await response.json();
    return body && typeof body === 'object' ? (body as { error?: string; code?: string; detail?: string }) : null;
  } catch {
    return null;
  }
}

export function createApi(options: ApiOptions = {}): Api {
  const doFetch = options.fetch ?? ((input, init) => window.fetch(input, init));
  const reload = options.reload ?? (() => window.location.reload());
  let reloading = false;

  async function request(method: string, url: string, body?: unknown): Promise<Response> {
    const init: RequestInit = { method, credentials: 'same-origin', headers: { Accept: 'application/json' } };
    if (body !== undefined) {
      init.headers = { Accept: 'application/json', 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    let response: Response;
    try {
      response = await doFetch(url, init);
    } catch (err) {
      throw new NotRunningError(err);
    }
    if (response.status === 401 && url.startsWith('/api/')) {
      if (!reloading) {
        reloading = true;
        reload();
      }
      // The page is going away; nothing should react to this answer.
      return new Promise<Response>(() => {});
    }
    if (!response.ok) throw new ApiError(response.status, await errorBody(response));
    return response;
  }

  return {
    async get<T>(path: string, query?: Query): Promise<T> {
      const response = await request('GET', withQuery(path, query));
      return (await response.json()) as T;
    },
    async send(method, path, body) {
      await request(method, path, body);
    },
  };
}
