// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, NotRunningError, type Api, type Query } from '../api/client';
import type { Catalog, DashboardResponse } from '../api/types';
import { Controller, DASHBOARD_POLL_MS, type Environment } from './controller';

interface Call {
  path: string;
  query?: Query;
  resolve(value: unknown): void;
  reject(err: unknown): void;
}

/** An API whose answers the test gives, one request at a time. */
function fakeApi() {
  const calls: Call[] = [];
  const api: Api = {
    get: <T,>(path: string, query?: Query) =>
      new Promise<T>((resolve, reject) => calls.push({ path, query, resolve: resolve as (v: unknown) => void, reject })),
    send: vi.fn(async () => {}),
  };
  const open = (path: string) => calls.filter((c) => c.path === path);
  return { api, calls, open };
}

const catalog = (overrides: Partial<Catalog> = {}): Catalog => ({
  apps: [{ name: 'editor', category: 'productive', tag: '', title: 'Editor', color: '', has_icon: false, is_browser: false, lifetime_seconds: 0, recent_seconds: 0 }],
  websites: [],
  tag_colors: {},
  extension_seen_at: null,
  native_browser_sampling: false,
  native_browser_active: false,
  native_browser_blocked: false,
  native_browser_supported: true,
  setup_issues: [],
  data_from: Math.floor(new Date(2026, 0, 5).getTime() / 1000),
  ...overrides,
});

const overview = (extra: Partial<DashboardResponse> = {}): DashboardResponse => ({
  buckets: [{ bucket: 9, productive: 600, neutral: 0, distracting: 0, personal: 0 }],
  entity_category_buckets: [{ bucket: 9, kind: 'app', name: 'editor', category: 'productive', seconds: 600 }],
  goals: [],
  extension_seen_at: null,
  ...extra,
});

const flush = () => vi.advanceTimersByTimeAsync(0);

describe('Controller', () => {
  let visible: boolean;
  let env: Environment;

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 11, 16, 10, 0));
    localStorage.clear();
    visible = true;
    env = { now: () => Date.now(), visible: () => visible, remember: vi.fn() };
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  function make(tab: 'overview' | 'byApp' = 'overview') {
    const fake = fakeApi();
    const controller = new Controller(fake.api, env, (err, label) => `${label}: ${(err as Error).message}`, {
      tab,
      granularity: 'daily',
      anchor: '2026-12-16',
    });
    return { controller, ...fake };
  }

  it('asks for the tab, bucket and range of the view', async () => {
    const { controller, open } = make();
    void controller.refreshDashboard();
    expect(open('/api/dashboard')[0].query).toEqual({
      tab: 'overview',
      bucket: 'hour',
      from: Math.floor(new Date(2026, 11, 16).getTime() / 1000),
      to: Math.floor(new Date(2026, 11, 17).getTime() / 1000),
    });
  });

  it('polls every 15 s while visible, never with two requests in flight', async () => {
    const { controller, open } = make();
    controller.start();
    await vi.advanceTimersByTimeAsync(DASHBOARD_POLL_MS);
    expect(open('/api/dashboard')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(DASHBOARD_POLL_MS * 2);
    expect(open('/api/dashboard')).toHaveLength(1);
    open('/api/dashboard')[0].resolve(overview());
    await vi.advanceTimersByTimeAsync(DASHBOARD_POLL_MS);
    expect(open('/api/dashboard')).toHaveLength(2);
    open('/api/dashboard')[1].resolve(overview());
    visible = false;
    await vi.advanceTimersByTimeAsync(DASHBOARD_POLL_MS * 3);
    expect(open('/api/dashboard')).toHaveLength(2);
    controller.stop();
  });

  it('keeps members an answer lacks, and drops reminders when the overview has none', async () => {
    const { controller, open } = make();
    void controller.refreshDashboard();
    open('/api/dashboard')[0].resolve(overview({ reminders: { is_active: true, streak_seconds: 60, break: { threshold_minutes: 45 } } }));
    await flush();
    expect(controller.state.data.reminders).toBeDefined();

    controller.setTab('byApp');
    open('/api/dashboard')[1].resolve({ summary: [], app_buckets: [], extension_seen_at: null });
    await flush();
    expect(controller.state.data.buckets).toHaveLength(1);
    expect(controller.state.data.summary).toEqual([]);
    expect(controller.state.data.reminders).toBeDefined();

    controller.setTab('overview');
    open('/api/dashboard')[2].resolve(overview());
    await flush();
    expect(controller.state.data.reminders).toBeUndefined();
  });

  it('drops an answer for a view that was left, and then asks for the new one', async () => {
    const { controller, open } = make();
    void controller.refreshDashboard();
    controller.setRange('weekly', '2026-12-16');
    expect(open('/api/dashboard')).toHaveLength(1);
    open('/api/dashboard')[0].resolve(overview());
    await flush();
    expect(controller.state.dataKey).toBeNull();
    expect(open('/api/dashboard')).toHaveLength(2);
    expect(open('/api/dashboard')[1].query?.bucket).toBe('dow');
  });

  it('refreshes the catalog once per unknown application and when setup issues differ', async () => {
    const { controller, open } = make('byApp');
    void controller.refreshCatalog();
    open('/api/catalog')[0].resolve(catalog());
    await flush();

    const apps = { summary: [{ app: 'newcomer', category: 'neutral', tag: '', title: '', color: '', seconds: 5 }], app_buckets: [], extension_seen_at: null };
    void controller.refreshDashboard();
    open('/api/dashboard')[0].resolve(apps);
    await flush();
    expect(open('/api/catalog')).toHaveLength(2);
    open('/api/catalog')[1].resolve(catalog());
    await flush();

    void controller.refreshDashboard();
    open('/api/dashboard')[1].resolve(apps);
    await flush();
    expect(open('/api/catalog')).toHaveLength(2);

    void controller.refreshDashboard();
    open('/api/dashboard')[2].resolve({ ...apps, setup_issues: ['database_recovered'] });
    await flush();
    expect(open('/api/catalog')).toHaveLength(3);
  });

  it('shows that the tracker is not running, keeps the data, retries the catalog and recovers', async () => {
    const { controller, open } = make();
    controller.start();
    void controller.refreshDashboard();
    open('/api/dashboard')[0].resolve(overview());
    await flush();
    void controller.refreshDashboard();
    open('/api/dashboard')[1].reject(new NotRunningError(new TypeError('Failed to fetch')));
    await flush();
    expect(controller.state.notRunning).toBe(true);
    expect(controller.state.data.buckets).toHaveLength(1);
    expect(controller.state.error).toBeNull();

    await vi.advanceTimersByTimeAsync(DASHBOARD_POLL_MS);
    expect(open('/api/catalog')).toHaveLength(1);
    open('/api/catalog')[0].resolve(catalog());
    await flush();
    expect(controller.state.notRunning).toBe(false);
    controller.stop();
  });

  it('clears every chart filter and opens Settings at General when switching tabs', () => {
    const { controller, open } = make();
    controller.setHidden('apps', ['editor']);
    controller.setSettingsTab('backup');
    expect(localStorage.getItem('kelvo.chart.hidden.apps')).toBe('["editor"]');
    controller.setTab('settings');
    expect(controller.state.hidden.apps).toEqual([]);
    expect(localStorage.getItem('kelvo.chart.hidden.apps')).toBeNull();
    expect(controller.state.settingsTab).toBe('general');
    expect(open('/api/catalog')).toHaveLength(1);
    expect(open('/api/dashboard')).toHaveLength(0);
  });

  it('clamps the anchor into the dates the catalog allows', async () => {
    const { controller, open } = make();
    controller.setRange('daily', '2026-12-20');
    expect(controller.state.view.anchor).toBe('2026-12-16');
    void controller.refreshCatalog();
    open('/api/catalog')[0].resolve(catalog({ data_from: null }));
    await flush();
    controller.setRange('daily', '2026-11-02');
    expect(controller.state.view.anchor).toBe('2026-12-16');
  });

  it('shows other failures as an error that closes the tour; routes the tracker lacks stay quiet', async () => {
    const { controller, open } = make();
    expect(controller.state.tour.open).toBe(true);
    void controller.refreshCatalog();
    open('/api/catalog')[0].reject(new ApiError(500, { error: 'database is locked' }));
    await flush();
    expect(controller.state.error?.message).toBe('load catalog: database is locked');
    expect(controller.state.tour.open).toBe(false);

    controller.dismissError();
    const settings = controller.loadSettings();
    open('/api/settings')[0].reject(new ApiError(404, null));
    expect(await settings).toBeNull();
    expect(controller.state.error).toBeNull();
  });

  it('hides the recovery notice at once and brings it back when the server keeps it', async () => {
    const { controller, api } = make();
    vi.mocked(api.send).mockRejectedValueOnce(new ApiError(500, { error: 'disk I/O error' }));
    const hiding = controller.hideDatabaseRecovered();
    expect(controller.state.hiddenIssues).toEqual(['database_recovered']);
    await hiding;
    expect(api.send).toHaveBeenCalledWith('DELETE', '/api/setup-issues/database_recovered');
    expect(controller.state.hiddenIssues).toEqual([]);
    expect(controller.state.error?.message).toBe('hide notice: disk I/O error');
  });

  it('keeps two readings per goal for the same view, and starts over for another', async () => {
    const { controller, open } = make();
    const goal = (soFar: number) => ({
      id: 7, kind: 'total' as const, target_key: '', period: 'daily' as const, direction: 'at_least' as const,
      seconds_target: 3600, seconds_so_far: soFar, percent: 0, status: 'on_track' as const, period_start: 0, period_end: 0,
    });
    for (const [i, soFar] of [100, 115, 130].entries()) {
      void controller.refreshDashboard();
      open('/api/dashboard')[i].resolve(overview({ goals: [goal(soFar)] }));
      await flush();
      vi.advanceTimersByTime(15_000);
    }
    expect(controller.state.goalPolls[7].map((p) => p.soFar)).toEqual([115, 130]);
    controller.setRange('weekly', '2026-12-16');
    open('/api/dashboard')[3].resolve(overview({ goals: [goal(900)] }));
    await flush();
    expect(controller.state.goalPolls[7].map((p) => p.soFar)).toEqual([900]);
  });
});
