import { describe, expect, it, vi } from 'vitest';
import { ApiError, createApi, NotRunningError } from './client';

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

describe('API client', () => {
  it('sends the query and reads the JSON answer', async () => {
    const fetch = vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => json(200, { ok: true }));
    const api = createApi({ fetch });
    expect(await api.get('/api/dashboard', { tab: 'overview', from: 1, to: undefined })).toEqual({ ok: true });
    expect(fetch.mock.calls[0][0]).toBe('/api/dashboard?tab=overview&from=1');
  });

  it('sends JSON bodies with their content type', async () => {
    const fetch = vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => new Response(null, { status: 204 }));
    await createApi({ fetch }).send('PUT', '/api/settings/native-browser-sampling', { enabled: true });
    const init = fetch.mock.calls[0][1]!;
    expect(init.method).toBe('PUT');
    expect(init.body).toBe('{"enabled":true}');
    expect((init.headers as Record<string, string>)['Content-Type']).toBe('application/json');
  });

  it('reloads the page once on a 401, however many requests get one', async () => {
    const reload = vi.fn();
    const api = createApi({ fetch: async () => json(401, { error: 'unauthorized' }), reload });
    const settled = vi.fn();
    void api.get('/api/catalog').then(settled, settled);
    void api.get('/api/dashboard').then(settled, settled);
    await new Promise((r) => setTimeout(r, 10));
    expect(reload).toHaveBeenCalledTimes(1);
    expect(settled).not.toHaveBeenCalled();
  });

  it('reports a failure at the network level as the tracker not running', async () => {
    const api = createApi({ fetch: async () => Promise.reject(new TypeError('Failed to fetch')) });
    await expect(api.get('/api/catalog')).rejects.toBeInstanceOf(NotRunningError);
  });

  it('carries the error body, or just the status for a plain-text answer', async () => {
    const coded = createApi({ fetch: async () => json(400, { error: 'bad host', code: 'invalid_char', detail: '<' }) });
    await expect(coded.send('POST', '/api/websites/a<b')).rejects.toMatchObject({
      status: 400,
      code: 'invalid_char',
      detail: '<',
      serverText: 'bad host',
    });
    const plain = createApi({ fetch: async () => new Response('404 page not found\n', { status: 404 }) });
    const err = await plain.get('/api/settings').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(ApiError);
    expect(err).toMatchObject({ status: 404, code: undefined, serverText: undefined });
  });
});
