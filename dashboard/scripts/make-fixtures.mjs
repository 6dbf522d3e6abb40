// Writes the recorded API answers under fixtures/ from one small made-up
// week of activity, so that every member agrees with the others (summaries
// add up to their buckets, websites are carved out of the browser, ignored
// time is left out). Run: node scripts/make-fixtures.mjs
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const out = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures');

/** The local day the answers were recorded on; the mock moves every time by whole days to today. */
const RECORDED_DAY = '2026-12-14';
const [ry, rm, rd] = RECORDED_DAY.split('-').map(Number);
const dayStart = (y, m, d) => Math.floor(new Date(y, m - 1, d).getTime() / 1000);
const NOW = dayStart(ry, rm, rd) + 15 * 3600 + 42 * 60;

const APPS = [
  { name: 'editor', title: 'Code Editor', category: 'productive', tag: 'Work', color: '', weight: 9, icon: true },
  { name: 'terminal', title: 'Terminal', category: 'productive', tag: 'Work', color: '', weight: 4, icon: true },
  { name: 'browser', title: 'Web Browser', category: 'neutral', tag: '', color: '', weight: 8, browser: true, icon: true },
  { name: 'chat', title: 'Team Chat', category: 'neutral', tag: 'Communication', color: '', weight: 3 },
  { name: 'mail', title: 'Mail', category: 'neutral', tag: 'Communication', color: '#f97316', weight: 2 },
  { name: 'notes', title: 'Notes', category: 'productive', tag: 'Writing', color: '', weight: 2 },
  { name: 'design', title: 'Design Studio', category: 'productive', tag: 'Work', color: '#0ea5e9', weight: 3 },
  { name: 'calendar', title: 'Calendar', category: 'neutral', tag: 'Planning', color: '', weight: 1 },
  { name: 'music', title: 'Music Player', category: 'personal', tag: '', color: '', weight: 1 },
  { name: 'solitaire', title: 'Solitaire', category: 'distracting', tag: 'Fun', color: '', weight: 1 },
  { name: 'photos', title: '', category: 'personal', tag: '', color: '', weight: 0.5 },
  { name: 'sysmon', title: 'System Monitor', category: 'ignore', tag: '', color: '', weight: 1 },
];

const WEBSITES = [
  { host: 'docs.example.com', title: 'Project docs', category: 'productive', tag: 'Work', color: '', share: 0.25 },
  { host: 'news.example.org', title: '', category: 'distracting', tag: 'News', color: '', share: 0.2 },
  { host: 'video.example.net', title: 'Video site', category: 'distracting', tag: 'Fun', color: '#ec4899', share: 0.15 },
  { host: 'wiki.example.org', title: 'Wiki', category: 'productive', tag: 'Research', color: '', share: 0.1 },
  { host: 'shop.example.com', title: '', category: 'personal', tag: '', color: '', share: 0.05 },
];

const TAG_COLORS = { Work: '#2563eb', Fun: '#ec4899' };

// A small deterministic random source, so the files only change with this script.
let seed = 20261214;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

/** Activity of an hour of the day, 0 to 1: a working day up to the recording time, with a lunch dip. */
function hourShape(h) {
  if (h < 7 || h > 15) return 0;
  if (h === 12) return 0.35;
  if (h >= 19) return 0.25;
  return h < 9 ? 0.5 : 0.95;
}

/** Seconds per app and website in each bucket of one bucket kind. */
function activity(bucketValues, capacity, shape) {
  const rows = [];
  for (const bucket of bucketValues) {
    const busy = shape(bucket);
    if (busy <= 0) continue;
    const total = capacity * busy * (0.75 + random() * 0.25);
    const weights = APPS.map((a) => a.weight * (0.5 + random()));
    const sum = weights.reduce((s, w) => s + w, 0);
    APPS.forEach((app, i) => {
      const seconds = Math.round(((total * weights[i]) / sum) / 5) * 5;
      if (seconds <= 0) return;
      const sites = app.browser
        ? WEBSITES.map((w) => ({ host: w.host, seconds: Math.round((seconds * w.share * (0.5 + random())) / 5) * 5 }))
        : [];
      rows.push({ bucket, app, seconds, sites });
    });
  }
  return rows;
}

const add = (map, key, seconds) => map.set(key, (map.get(key) ?? 0) + seconds);
const sorted = (map, make) => [...map].map(make).sort((a, b) => b.seconds - a.seconds);

function dashboard(rows) {
  const reported = rows.filter((r) => r.app.category !== 'ignore');
  const appTotals = new Map();
  const appBuckets = [];
  const residualBuckets = [];
  const websiteTotals = new Map();
  const websiteBuckets = new Map();
  const entityCategory = [];
  const entityTag = [];
  const categoryBuckets = new Map();
  const tagTotals = new Map();
  const tagBuckets = new Map();
  const tagApps = new Map();

  const attribute = (bucket, kind, name, title, category, tag, seconds) => {
    if (seconds <= 0) return;
    entityCategory.push({ bucket, kind, name, category, seconds });
    entityTag.push({ bucket, kind, name, tag, seconds });
    const pivot = categoryBuckets.get(bucket) ?? { bucket, productive: 0, neutral: 0, distracting: 0, personal: 0 };
    pivot[category] += seconds;
    categoryBuckets.set(bucket, pivot);
    add(tagTotals, tag, seconds);
    add(tagBuckets, `${bucket}\u0000${tag}`, seconds);
    add(tagApps, `${tag}\u0000${kind}\u0000${name}\u0000${title}`, seconds);
  };

  for (const { bucket, app, seconds, sites } of reported) {
    add(appTotals, app.name, seconds);
    appBuckets.push({ bucket, app: app.name, seconds });
    const web = sites.reduce((s, w) => s + w.seconds, 0);
    const residual = Math.max(0, seconds - web);
    if (residual > 0) residualBuckets.push({ bucket, app: app.name, seconds: residual });
    attribute(bucket, 'app', app.name, app.title, app.category, app.tag, residual);
    for (const site of sites) {
      const w = WEBSITES.find((x) => x.host === site.host);
      add(websiteTotals, w.host, site.seconds);
      add(websiteBuckets, `${bucket}\u0000${w.host}`, site.seconds);
      attribute(bucket, 'website', w.host, w.title, w.category, w.tag, site.seconds);
    }
  }

  const byBucket = (a, b) => a.bucket - b.bucket || b.seconds - a.seconds;
  const split = (key) => key.split('\u0000');
  return {
    summary: sorted(appTotals, ([name, seconds]) => {
      const a = APPS.find((x) => x.name === name);
      return { app: name, category: a.category, tag: a.tag, title: a.title, color: a.color, seconds };
    }),
    apps: appsDTO(),
    buckets: [...categoryBuckets.values()].sort((a, b) => a.bucket - b.bucket),
    app_buckets: appBuckets.sort(byBucket),
    app_residual_buckets: residualBuckets.sort(byBucket),
    entity_category_buckets: entityCategory.sort(byBucket),
    entity_tag_buckets: entityTag.sort(byBucket),
    tag_summary: sorted(tagTotals, ([tag, seconds]) => ({ tag, seconds })),
    tag_buckets: [...tagBuckets]
      .map(([key, seconds]) => ({ bucket: Number(split(key)[0]), tag: split(key)[1], seconds }))
      .sort(byBucket),
    tag_apps: [...tagApps]
      .map(([key, seconds]) => {
        const [tag, kind, app, title] = split(key);
        return { tag, app, title, kind, seconds };
      })
      .sort((a, b) => (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : b.seconds - a.seconds)),
    website_summary: sorted(websiteTotals, ([host, seconds]) => {
      const w = WEBSITES.find((x) => x.host === host);
      return { host, category: w.category, tag: w.tag, title: w.title, color: w.color, seconds };
    }),
    websites: websitesDTO(),
    website_buckets: [...websiteBuckets]
      .map(([key, seconds]) => ({ bucket: Number(split(key)[0]), host: split(key)[1], seconds }))
      .sort(byBucket),
    tag_colors: TAG_COLORS,
    extension_seen_at: NOW - 5 * 86400,
  };
}

function appsDTO() {
  return APPS.map((a, i) => ({
    name: a.name,
    category: a.category,
    tag: a.tag,
    title: a.title,
    color: a.color,
    has_icon: !!a.icon,
    is_browser: !!a.browser,
    lifetime_seconds: Math.round(a.weight * 86400 * 3) + i,
    recent_seconds: a.weight >= 1 ? Math.round(a.weight * 3600 * 6) : 0,
  }));
}

const websitesDTO = () => WEBSITES.map(({ host, category, tag, title, color }) => ({ host, category, tag, title, color }));

function goalProgress(id, kind, target_key, period, direction, target, soFar, start, end) {
  let percent = target > 0 ? Math.floor((soFar * 100) / target) : 0;
  if (soFar > target && percent <= 100) percent = 101;
  const under = soFar * 100 < target * 75;
  const status =
    direction === 'at_most'
      ? soFar > target ? 'breached' : under ? 'on_track' : 'approaching'
      : soFar >= target ? 'met' : under ? 'on_track' : 'approaching';
  return { id, kind, target_key, period, direction, seconds_target: target, seconds_so_far: soFar, percent, status, period_start: start, period_end: end };
}

function write(name, value) {
  mkdirSync(dirname(join(out, name)), { recursive: true });
  writeFileSync(join(out, name), `${JSON.stringify(value, null, 2)}\n`);
}

const hours = Array.from({ length: 24 }, (_, h) => h);
const day = dashboard(activity(hours, 3600, hourShape));
const week = dashboard(activity([0, 1, 2, 3, 4, 5, 6], 9 * 3600, (d) => (d === 0 || d === 6 ? 0.3 : d === 1 ? 0.6 : 0.95)));
const month = dashboard(activity(Array.from({ length: 31 }, (_, i) => i + 1), 9 * 3600, (d) => (d > 14 ? 0 : [0, 6].includes(new Date(ry, rm - 1, d).getDay()) ? 0.25 : 0.9)));
const year = dashboard(activity(Array.from({ length: 12 }, (_, i) => i + 1), 150 * 3600, (m) => (m < 3 ? 0 : m === 12 ? 0.45 : 0.7 + random() * 0.3)));

const today = { start: dayStart(ry, rm, rd), end: dayStart(ry, rm, rd + 1) };
const weekStart = dayStart(ry, rm, rd - new Date(ry, rm - 1, rd).getDay());
const thisWeek = { start: weekStart, end: weekStart + 7 * 86400 };
const sum = (list, pick) => list.reduce((s, x) => s + pick(x), 0);
const productiveToday = sum(day.buckets, (b) => b.productive);
const goals = [
  goalProgress(1, 'category', 'productive', 'daily', 'at_least', 5 * 3600, productiveToday, today.start, today.end),
  goalProgress(2, 'category', 'distracting', 'daily', 'at_most', 3600, sum(day.buckets, (b) => b.distracting), today.start, today.end),
  goalProgress(3, 'tag', 'Communication', 'weekly', 'at_most', 6 * 3600, sum(week.tag_summary.filter((t) => t.tag === 'Communication'), (t) => t.seconds), thisWeek.start, thisWeek.end),
  goalProgress(4, 'app', 'editor', 'daily', 'at_least', 2 * 3600, sum(day.summary.filter((s) => s.app === 'editor'), (s) => s.seconds), today.start, today.end),
  goalProgress(5, 'total', '', 'weekly', 'at_least', 40 * 3600, sum(week.buckets, (b) => b.productive + b.neutral + b.distracting + b.personal), thisWeek.start, thisWeek.end),
];
const reminders = { is_active: true, streak_seconds: 41 * 60 + 20, activity: { threshold_minutes: 50 }, break: { threshold_minutes: 45 } };

for (const [bucket, data] of [['hour', day], ['dow', week], ['dom', month], ['month', year]]) {
  write(`dashboard-${bucket}.json`, { ...data, goals, reminders });
}

write('catalog.json', {
  apps: appsDTO(),
  websites: websitesDTO(),
  tag_colors: TAG_COLORS,
  extension_seen_at: NOW - 5 * 86400,
  native_browser_sampling: false,
  native_browser_active: false,
  native_browser_blocked: false,
  native_browser_supported: true,
  setup_issues: [],
  data_from: dayStart(ry, 3, 9) + 9 * 3600,
  update: { version: '1.4.0', url: 'https://quillmoor.app/releases/1.4.0' },
});

write('goals.json', goals.map((g, i) => ({
  id: g.id,
  kind: g.kind,
  target_key: g.target_key,
  period: g.period,
  direction: g.direction,
  seconds: g.seconds_target,
  enabled: true,
  created_at: NOW - (30 - i) * 86400,
})));

write('settings.json', {
  autostart: true,
  autostart_off_in_windows: false,
  language: '',
  notify_enabled: true,
  notify_goals_enabled: true,
  notify_activity_enabled: true,
  notify_activity_minutes: 50,
  notify_break_enabled: true,
  notify_break_minutes: 45,
  streak_reset_minutes: 3,
  native_browser_sampling: false,
  ax_trusted: true,
  native_browser_supported: true,
  native_browser_needs_permission: false,
  terminal_process: false,
  update_check: true,
  update_check_supported: true,
  terminal_process_supported: false,
  platform: 'windows',
  extension_seen_at: NOW - 5 * 86400,
  debug: true,
});

write('health.json', {
  ok: true,
  version: '1.3.2',
  os: 'windows',
  monitor: 'Windows',
  schema_version: 9,
  apps: APPS.length,
  hourly_rows: 4812,
  samples_pending_rollup: 214,
  last_sample_ts: NOW - 3,
  last_rollup_ts: NOW - 420,
});

const clock = (t) => new Date(t * 1000).toTimeString().slice(0, 8);
write('debug-recent.json', {
  samples: Array.from({ length: 12 }, (_, i) => ({ time: clock(NOW - i * 5), app: i % 4 === 3 ? 'browser' : 'editor' })),
  website_samples: Array.from({ length: 4 }, (_, i) => ({ time: clock(NOW - 15 - i * 20), website: 'docs.example.com', app: 'browser' })),
  app_totals: [
    { name: 'editor', seconds: 1560 },
    { name: 'browser', seconds: 585 },
    { name: 'chat', seconds: 120 },
  ],
  website_totals: [{ name: 'docs.example.com', seconds: 240 }],
});

write('meta.json', { recorded_day: RECORDED_DAY });

console.log(`fixtures written to ${out} (recorded on ${RECORDED_DAY})`);
