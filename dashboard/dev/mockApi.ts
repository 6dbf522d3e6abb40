// A stand-in for the tracker's API, for `npm run dev` and `npm run preview`:
// it answers from the recorded responses in fixtures/, moved so that their
// recording day is today. KELVO_MOCK takes comma-separated flags:
//   empty      an empty database (no apps, no websites, no data)
//   recovered  the setup issue "database_recovered" is pending
//   old-server the settings, goals, health, diagnostics and icon routes answer 404
import { existsSync, readFileSync } from 'node:fs';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { join } from 'node:path';
import type { Plugin } from 'vite';

type Json = Record<string, unknown>;

/** Which members of the dashboard answer each tab carries. */
const TAB_MEMBERS: Record<string, string[]> = {
  overview: ['buckets', 'entity_category_buckets', 'goals', 'reminders'],
  categories: ['buckets', 'entity_category_buckets'],
  tags: ['entity_tag_buckets', 'tag_summary', 'tag_buckets', 'tag_apps'],
  apps: ['summary', 'app_buckets'],
  websites: ['website_summary', 'website_buckets'],
};

const TIME_MEMBERS = new Set(['data_from', 'extension_seen_at', 'period_start', 'period_end', 'created_at', 'last_sample_ts', 'last_rollup_ts']);

function shiftTimes(value: unknown, by: number): unknown {
  if (Array.isArray(value)) return value.map((v) => shiftTimes(v, by));
  if (value && typeof value === 'object') {
    return Object.fromEntries(
      Object.entries(value).map(([k, v]) => [k, TIME_MEMBERS.has(k) && typeof v === 'number' ? v + by : shiftTimes(v, by)]),
    );
  }
  return value;
}

function emptied(value: Json): Json {
  return Object.fromEntries(
    Object.entries(value).map(([k, v]) => [k, Array.isArray(v) ? [] : k === 'tag_colors' ? {} : k === 'data_from' ? null : v]),
  );
}

export function mockApi(fixtures: string): Plugin {
  const flags = new Set((process.env.KELVO_MOCK ?? '').split(',').filter(Boolean));
  const recordedDay = (JSON.parse(readFileSync(join(fixtures, 'meta.json'), 'utf8')) as { recorded_day: string }).recorded_day;
  const [y, m, d] = recordedDay.split('-').map(Number);
  const now = new Date();
  const shift = Math.round((new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime() - new Date(y, m - 1, d).getTime()) / 1000);
  const load = (name: string): Json => shiftTimes(JSON.parse(readFileSync(join(fixtures, name), 'utf8')), shift) as Json;
  const issues = flags.has('recovered') ? ['database_recovered'] : [];

  function send(res: ServerResponse, status: number, body?: unknown) {
    if (body === undefined) {
      res.statusCode = status;
      res.end();
      return;
    }
    res.statusCode = status;
    res.setHeader('Content-Type', 'application/json');
    res.setHeader('Cache-Control', 'no-store');
    res.end(`${JSON.stringify(body)}\n`);
  }

  function notFound(res: ServerResponse) {
    res.statusCode = 404;
    res.setHeader('Content-Type', 'text/plain; charset=utf-8');
    res.end('404 page not found\n');
  }

  function dashboard(url: URL, res: ServerResponse) {
    const bucket = url.searchParams.get('bucket') ?? '';
    const tab = url.searchParams.get('tab') || 'all';
    if (!['hour', 'dow', 'dom', 'month'].includes(bucket)) {
      send(res, 400, { error: bucket ? `unknown bucket "${bucket}"` : 'bucket: required (one of hour, dow, dom, month)' });
      return;
    }
    let all = load(`dashboard-${bucket}.json`);
    if (flags.has('empty')) all = { ...emptied(all), extension_seen_at: null };
    const answer: Json = {};
    for (const [name, value] of Object.entries(all)) {
      if (tab === 'all' || TAB_MEMBERS[tab]?.includes(name)) answer[name] = value;
    }
    answer.extension_seen_at = all.extension_seen_at ?? null;
    if (issues.length) answer.setup_issues = issues;
    send(res, 200, answer);
  }

  function handle(req: IncomingMessage, res: ServerResponse, next: () => void) {
    const url = new URL(req.url ?? '/', 'http://localhost');
    if (!url.pathname.startsWith('/api/')) return next();
    const route = `${req.method} ${url.pathname}`;
    const oldServer = flags.has('old-server');
    if (route === 'GET /api/dashboard') return dashboard(url, res);
    if (route === 'GET /api/catalog') {
      const catalog = load('catalog.json');
      return send(res, 200, { ...(flags.has('empty') ? emptied(catalog) : catalog), setup_issues: issues });
    }
    if (route === 'DELETE /api/setup-issues/database_recovered') {
      issues.length = 0;
      return send(res, 204);
    }
    if (route === 'PUT /api/settings/native-browser-sampling') return send(res, 204);
    if (oldServer) return notFound(res);
    const files: Record<string, string> = {
      'GET /api/settings': 'settings.json',
      'GET /api/goals': 'goals.json',
      'GET /api/health': 'health.json',
      'GET /api/debug/recent': 'debug-recent.json',
    };
    if (files[route]) return send(res, 200, load(files[route]));
    const icon = /^GET \/api\/apps\/([^/]+)\/icon$/.exec(route);
    const iconFile = icon && join(fixtures, 'icons', `${decodeURIComponent(icon[1]).replace(/[^a-z0-9_-]/gi, '')}.svg`);
    if (iconFile && existsSync(iconFile)) {
      res.setHeader('Content-Type', 'image/svg+xml');
      return res.end(readFileSync(iconFile));
    }
    return notFound(res);
  }

  return {
    name: 'kelvo-mock-api',
    configureServer(server) {
      server.middlewares.use(handle);
    },
    configurePreviewServer(server) {
      server.middlewares.use(handle);
    },
  };
}
