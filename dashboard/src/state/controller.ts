// The page's data: what is on screen, what the tracker last said, and when to
// ask it again. Components read the state through the store and change it
// only through the controller's methods.
import { isNotFound, NotRunningError, type Api } from '../api/client';
import type { Catalog, DashboardResponse, DebugRecent, Goal, Health, Settings } from '../api/types';
import { FILTER_KINDS, loadHidden, saveHidden, type FilterKind } from '../lib/filters';
import type { GoalPoll } from '../lib/goals';
import { clampAnchor, computeRange, todayLocal, type DateSpan, type Granularity, type TimeRange } from '../lib/range';
import { readItem, StorageKeys, writeItem } from '../lib/storage';
import { SingleFlight } from './singleFlight';
import { Store } from './store';
import { hashOf, serverTab, type SettingsTab, type Tab, type View } from './view';

export const DASHBOARD_POLL_MS = 15_000;
export const DATE_CHECK_MS = 60_000;

/** The members of a dashboard answer that the views keep between answers. */
export type DashboardData = Omit<DashboardResponse, 'extension_seen_at' | 'setup_issues'>;

export interface ErrorNotice {
  /** The operation that failed; its next success clears the notice. */
  source: string;
  message: string;
}

export interface TourState {
  open: boolean;
  step: number;
}

export interface AppState {
  view: View;
  settingsTab: SettingsTab;
  /** The local date, rechecked every minute. */
  today: string;
  catalog: Catalog | null;
  settings: Settings | null;
  data: DashboardData;
  /** The view (tab, granularity, range) the last applied dashboard answer belongs to. */
  dataKey: string | null;
  /** When that answer arrived (ms). */
  polledAt: number;
  /** The last two readings of each goal for the current view, for the bars' local advance. */
  goalPolls: Record<number, GoalPoll[]>;
  extensionSeenAt: number | null;
  goals: Goal[] | null;
  health: Health | null;
  notRunning: boolean;
  error: ErrorNotice | null;
  hidden: Record<FilterKind, string[]>;
  /** Setup issues the user hid, kept hidden while the server catches up. */
  hiddenIssues: string[];
  updateDismissed: string | null;
  tour: TourState;
}

export interface Environment {
  now(): number;
  visible(): boolean;
  /** Writes the view into the address (URL hash). */
  remember(hash: string): void;
}

/** Turns a failure into the text of the error notice. */
export type Describe = (err: unknown, label: string) => string;

/** The key that tells which view an answer belongs to. */
export function viewKey(view: View): string | null {
  const tab = serverTab(view.tab);
  if (!tab) return null;
  const range = computeRange(view.granularity, view.anchor);
  return `${tab}|${view.granularity}|${range.from}|${range.to}`;
}

export function spanOf(state: Pick<AppState, 'catalog' | 'today'>): DateSpan {
  const from = state.catalog?.data_from;
  const min = from === null || from === undefined ? state.today : todayLocal(new Date(from * 1000));
  return { min: min < state.today ? min : state.today, max: state.today };
}

export function rangeOf(view: View): TimeRange {
  return computeRange(view.granularity, view.anchor);
}

function appNamesIn(response: DashboardResponse): string[] {
  const names = new Set<string>();
  for (const row of response.summary ?? []) names.add(row.app);
  for (const row of response.app_buckets ?? []) names.add(row.app);
  for (const row of response.entity_category_buckets ?? []) if (row.kind === 'app') names.add(row.name);
  for (const row of response.entity_tag_buckets ?? []) if (row.kind === 'app') names.add(row.name);
  for (const row of response.tag_apps ?? []) if (row.kind === 'app') names.add(row.app);
  return [...names];
}

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((v, i) => v === b[i]);

function loadAllHidden(): Record<FilterKind, string[]> {
  return Object.fromEntries(FILTER_KINDS.map((k) => [k, loadHidden(k)])) as Record<FilterKind, string[]>;
}

export class Controller {
  readonly store: Store<AppState>;
  private readonly dashboardFlight: SingleFlight;
  private readonly catalogFlight: SingleFlight;
  /** Application names that already triggered a catalog refresh. */
  private readonly askedForApps = new Set<string>();
  private timers: ReturnType<typeof setInterval>[] = [];
  private readonly onVisibility = () => {
    if (this.env.visible()) this.pollNow();
  };

  constructor(
    private readonly api: Api,
    private readonly env: Environment,
    private readonly describe: Describe,
    view: View,
  ) {
    this.store = new Store<AppState>({
      view,
      settingsTab: 'general',
      today: todayLocal(new Date(env.now())),
      catalog: null,
      settings: null,
      data: {},
      dataKey: null,
      polledAt: 0,
      goalPolls: {},
      extensionSeenAt: null,
      goals: null,
      health: null,
      notRunning: false,
      error: null,
      hidden: loadAllHidden(),
      hiddenIssues: [],
      updateDismissed: readItem(StorageKeys.updateDismissed),
      tour: { open: readItem(StorageKeys.onboardingSeen) !== '1', step: 0 },
    });
    this.dashboardFlight = new SingleFlight(() => this.loadDashboard());
    this.catalogFlight = new SingleFlight(() => this.loadCatalog());
  }

  get state(): AppState {
    return this.store.get();
  }

  /** Starts polling, the date check and the visibility listener. */
  start(): void {
    this.timers.push(setInterval(() => this.env.visible() && this.pollNow(), DASHBOARD_POLL_MS));
    this.timers.push(setInterval(() => this.checkDate(), DATE_CHECK_MS));
    document.addEventListener('visibilitychange', this.onVisibility);
  }

  stop(): void {
    for (const timer of this.timers) clearInterval(timer);
    this.timers = [];
    document.removeEventListener('visibilitychange', this.onVisibility);
  }

  /** A routine refresh: the dashboard, and the catalog while the tracker seems gone. */
  private pollNow(): void {
    void this.dashboardFlight.run();
    if (this.state.notRunning) void this.catalogFlight.run();
  }

  refreshDashboard(): Promise<void> {
    return this.dashboardFlight.run(true);
  }

  refreshCatalog(): Promise<void> {
    return this.catalogFlight.run(true);
  }

  /** A catalog refresh that may be skipped while one is in flight (periodic checks). */
  pollCatalog(): Promise<void> {
    return this.catalogFlight.run();
  }

  // ---- view ----

  setTab(tab: Tab): void {
    if (tab === this.state.view.tab) return;
    for (const kind of FILTER_KINDS) saveHidden(kind, []);
    this.updateView({ ...this.state.view, tab }, {
      hidden: { tags: [], apps: [], hosts: [], categories: [] },
      settingsTab: 'general',
    });
    void this.refreshCatalog();
  }

  /** Shows a view named from outside (an edited address). */
  showView(view: View): void {
    this.setTab(view.tab);
    this.setRange(view.granularity, view.anchor);
  }

  setSettingsTab(settingsTab: SettingsTab): void {
    this.store.set({ settingsTab });
  }

  setRange(granularity: Granularity, anchor: string): void {
    const clamped = clampAnchor(anchor, spanOf(this.state));
    const view = this.state.view;
    if (view.granularity === granularity && view.anchor === clamped) return;
    this.updateView({ ...view, granularity, anchor: clamped });
  }

  private updateView(view: View, extra: Partial<AppState> = {}): void {
    this.store.set({ view, ...extra });
    this.env.remember(hashOf(view));
    void this.refreshDashboard();
  }

  setHidden(kind: FilterKind, hidden: string[]): void {
    saveHidden(kind, hidden);
    this.store.set((s) => ({ hidden: { ...s.hidden, [kind]: hidden } }));
  }

  // ---- loading ----

  private async loadDashboard(): Promise<void> {
    const view = this.state.view;
    const tab = serverTab(view.tab);
    const key = viewKey(view);
    if (!tab || !key) return;
    const range = rangeOf(view);
    let response: DashboardResponse;
    try {
      response = await this.api.get<DashboardResponse>('/api/dashboard', {
        tab,
        bucket: range.bucket,
        from: range.from,
        to: range.to,
      });
    } catch (err) {
      this.failed('load dashboard', err);
      return;
    }
    // An answer for a view that is no longer on screen is dropped; the
    // refresh queued by the view change brings the right one.
    if (viewKey(this.state.view) !== key) return;
    this.succeeded('load dashboard');
    this.applyDashboard(response, key, tab === 'overview');
    this.checkCatalogAgainst(response);
  }

  private applyDashboard(response: DashboardResponse, key: string, overview: boolean): void {
    const { extension_seen_at, setup_issues: _issues, ...members } = response;
    const now = this.env.now();
    this.store.set((s) => {
      const data: DashboardData = { ...s.data };
      for (const [name, value] of Object.entries(members)) {
        if (value !== undefined) (data as Record<string, unknown>)[name] = value;
      }
      if (overview && !members.reminders) delete data.reminders;
      return {
        data,
        dataKey: key,
        polledAt: now,
        goalPolls: members.goals ? this.nextGoalPolls(s, members.goals, key, now) : s.goalPolls,
        extensionSeenAt: extension_seen_at ?? s.extensionSeenAt,
      };
    });
  }

  private nextGoalPolls(
    s: AppState,
    goals: NonNullable<DashboardData['goals']>,
    key: string,
    now: number,
  ): Record<number, GoalPoll[]> {
    const sameView = s.dataKey === key;
    const polls: Record<number, GoalPoll[]> = {};
    for (const goal of goals) {
      const earlier = sameView ? (s.goalPolls[goal.id] ?? []) : [];
      polls[goal.id] = [...earlier.slice(-1), { at: now, soFar: goal.seconds_so_far }];
    }
    return polls;
  }

  /** Refreshes the catalog when the answer names an unknown application or other setup issues. */
  private checkCatalogAgainst(response: DashboardResponse): void {
    const catalog = this.state.catalog;
    if (!catalog) return;
    const known = new Set(catalog.apps.map((a) => a.name));
    const unknown = appNamesIn(response).filter((name) => !known.has(name) && !this.askedForApps.has(name));
    for (const name of unknown) this.askedForApps.add(name);
    if (unknown.length > 0 || !sameList(response.setup_issues ?? [], catalog.setup_issues)) {
      void this.refreshCatalog();
    }
  }

  private async loadCatalog(): Promise<void> {
    let catalog: Catalog;
    try {
      catalog = await this.api.get<Catalog>('/api/catalog');
    } catch (err) {
      this.failed('load catalog', err);
      return;
    }
    this.succeeded('load catalog');
    this.store.set((s) => ({
      catalog,
      extensionSeenAt: catalog.extension_seen_at,
      // Issues hidden by the user stay hidden only until the server has dropped them.
      hiddenIssues: s.hiddenIssues.filter((i) => catalog.setup_issues.includes(i)),
    }));
    this.reclampAnchor();
  }

  private reclampAnchor(): void {
    const view = this.state.view;
    const anchor = clampAnchor(view.anchor, spanOf(this.state));
    if (anchor !== view.anchor) this.updateView({ ...view, anchor });
  }

  private checkDate(): void {
    const today = todayLocal(new Date(this.env.now()));
    if (today === this.state.today) return;
    this.store.set({ today });
    void this.refreshCatalog();
  }

  /** GET /api/settings; a tracker without that route leaves the defaults. */
  async loadSettings(): Promise<Settings | null> {
    try {
      const settings = await this.api.get<Settings>('/api/settings');
      this.store.set({ settings });
      return settings;
    } catch (err) {
      if (!isNotFound(err)) this.failed('load settings', err);
      return null;
    }
  }

  /** The goal list and the health report, fetched once at start. */
  async prefetch(): Promise<void> {
    const quietly = async <T>(label: string, load: () => Promise<T>): Promise<T | null> => {
      try {
        return await load();
      } catch (err) {
        if (!isNotFound(err)) this.failed(label, err);
        return null;
      }
    };
    const [goals, health] = await Promise.all([
      quietly('load goals', () => this.api.get<Goal[]>('/api/goals')),
      quietly('load health', () => this.api.get<Health>('/api/health')),
    ]);
    this.store.set({ goals, health });
  }

  /** The diagnostics listing; 'unavailable' when the tracker does not offer it. */
  async loadDebugRecent(): Promise<DebugRecent | 'unavailable' | null> {
    try {
      const recent = await this.api.get<DebugRecent>('/api/debug/recent', { limit: 30 });
      this.succeeded('load diagnostics');
      return recent;
    } catch (err) {
      if (isNotFound(err)) return 'unavailable';
      this.failed('load diagnostics', err);
      return null;
    }
  }

  // ---- notices ----

  private succeeded(source: string): void {
    this.store.set((s) => ({
      notRunning: false,
      error: s.error?.source === source ? null : s.error,
    }));
  }

  failed(source: string, err: unknown): void {
    if (err instanceof NotRunningError) {
      this.store.set({ notRunning: true });
      return;
    }
    this.store.set((s) => ({
      error: { source, message: this.describe(err, source) },
      tour: { ...s.tour, open: false },
    }));
  }

  dismissError(): void {
    this.store.set({ error: null });
  }

  async hideDatabaseRecovered(): Promise<void> {
    const issue = 'database_recovered';
    this.store.set((s) => ({ hiddenIssues: [...s.hiddenIssues, issue] }));
    try {
      await this.api.send('DELETE', `/api/setup-issues/${issue}`);
    } catch (err) {
      this.store.set((s) => ({ hiddenIssues: s.hiddenIssues.filter((i) => i !== issue) }));
      this.failed('hide notice', err);
      return;
    }
    void this.refreshCatalog();
  }

  dismissUpdate(version: string): void {
    writeItem(StorageKeys.updateDismissed, version);
    this.store.set({ updateDismissed: version });
  }

  async grantNativeBrowserPermission(): Promise<void> {
    try {
      await this.api.send('PUT', '/api/settings/native-browser-sampling', { enabled: true });
    } catch (err) {
      this.failed('set browser tracking', err);
      return;
    }
    await this.refreshCatalog();
  }

  // ---- welcome tour ----

  openTour(): void {
    this.store.set({ tour: { open: true, step: 0 } });
  }

  setTourStep(step: number): void {
    this.store.set((s) => ({ tour: { ...s.tour, step } }));
  }

  closeTour(): void {
    writeItem(StorageKeys.onboardingSeen, '1');
    this.store.set((s) => ({ tour: { ...s.tour, open: false } }));
  }
}
