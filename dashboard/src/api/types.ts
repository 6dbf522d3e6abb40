// The JSON records of the tracker's API, as the dashboard reads them.

export type EntityKind = 'app' | 'website';

export interface AppSummary {
  app: string;
  category: string;
  tag: string;
  title: string;
  color: string;
  seconds: number;
}

export interface App {
  name: string;
  category: string;
  tag: string;
  title: string;
  color: string;
  has_icon: boolean;
  is_browser: boolean;
  lifetime_seconds: number;
  recent_seconds: number;
}

export interface BucketSummary {
  bucket: number;
  productive: number;
  neutral: number;
  distracting: number;
  personal: number;
}

export interface BucketAppSummary {
  bucket: number;
  app: string;
  seconds: number;
}

export interface BucketEntityCategorySummary {
  bucket: number;
  kind: EntityKind;
  name: string;
  category: string;
  seconds: number;
}

export interface BucketEntityTagSummary {
  bucket: number;
  kind: EntityKind;
  name: string;
  tag: string;
  seconds: number;
}

export interface TagSummary {
  tag: string;
  seconds: number;
}

export interface BucketTagSummary {
  bucket: number;
  tag: string;
  seconds: number;
}

export interface AppByTagSummary {
  tag: string;
  app: string;
  title: string;
  kind: EntityKind;
  seconds: number;
}

export interface WebsiteSummary {
  host: string;
  category: string;
  tag: string;
  title: string;
  color: string;
  seconds: number;
}

export interface Website {
  host: string;
  category: string;
  tag: string;
  title: string;
  color: string;
}

export interface BucketWebsiteSummary {
  bucket: number;
  host: string;
  seconds: number;
}

export type GoalKind = 'category' | 'tag' | 'total' | 'app' | 'website';
export type GoalPeriod = 'daily' | 'weekly' | 'monthly';
export type GoalDirection = 'at_least' | 'at_most';
export type GoalStatus = 'on_track' | 'approaching' | 'met' | 'breached';

export interface GoalProgress {
  id: number;
  kind: GoalKind;
  target_key: string;
  period: GoalPeriod;
  direction: GoalDirection;
  seconds_target: number;
  seconds_so_far: number;
  percent: number;
  status: GoalStatus;
  period_start: number;
  period_end: number;
}

export interface Goal {
  id: number;
  kind: GoalKind;
  target_key: string;
  period: GoalPeriod;
  direction: GoalDirection;
  seconds: number;
  enabled: boolean;
  created_at: number;
}

export interface ReminderConfig {
  threshold_minutes: number;
}

export interface Reminders {
  is_active: boolean;
  streak_seconds: number;
  activity?: ReminderConfig;
  break?: ReminderConfig;
}

/** GET /api/dashboard: every list member is present only for the tabs that include it. */
export interface DashboardResponse {
  summary?: AppSummary[];
  apps?: App[];
  buckets?: BucketSummary[];
  app_buckets?: BucketAppSummary[];
  app_residual_buckets?: BucketAppSummary[];
  entity_category_buckets?: BucketEntityCategorySummary[];
  entity_tag_buckets?: BucketEntityTagSummary[];
  tag_summary?: TagSummary[];
  tag_buckets?: BucketTagSummary[];
  tag_apps?: AppByTagSummary[];
  website_summary?: WebsiteSummary[];
  websites?: Website[];
  website_buckets?: BucketWebsiteSummary[];
  tag_colors?: Record<string, string>;
  goals?: GoalProgress[];
  reminders?: Reminders;
  extension_seen_at: number | null;
  setup_issues?: string[];
}

export type ServerTab = 'overview' | 'categories' | 'tags' | 'apps' | 'websites' | 'all';

export interface Release {
  version: string;
  url?: string;
}

export interface Catalog {
  apps: App[];
  websites: Website[];
  tag_colors: Record<string, string>;
  extension_seen_at: number | null;
  native_browser_sampling: boolean;
  native_browser_active: boolean;
  native_browser_blocked: boolean;
  native_browser_supported: boolean;
  setup_issues: string[];
  data_from: number | null;
  update?: Release;
}

export interface Settings {
  autostart: boolean;
  autostart_off_in_windows: boolean;
  language: string;
  notify_enabled: boolean;
  notify_goals_enabled: boolean;
  notify_activity_enabled: boolean;
  notify_activity_minutes: number;
  notify_break_enabled: boolean;
  notify_break_minutes: number;
  streak_reset_minutes: number;
  native_browser_sampling: boolean;
  ax_trusted: boolean;
  native_browser_supported: boolean;
  native_browser_needs_permission: boolean;
  terminal_process: boolean;
  update_check: boolean;
  update_check_supported: boolean;
  terminal_process_supported: boolean;
  platform: string;
  extension_seen_at?: number | null;
  debug: boolean;
}

export interface Health {
  ok: boolean;
  version: string;
  commit?: string;
  build_date?: string;
  os: string;
  monitor: string;
  schema_version: number;
  apps: number;
  hourly_rows: number;
  samples_pending_rollup: number;
  last_sample_ts?: number;
  last_rollup_ts?: number;
}

export interface DebugRecent {
  samples: { time: string; app: string }[];
  website_samples: { time: string; website: string; app: string }[];
  app_totals: { name: string; seconds: number }[];
  website_totals: { name: string; seconds: number }[];
}
