// What each report view draws: the chart's rows per bucket and key, the list
// of entities below it, their colours and labels, and the contributors shown
// in tooltips. Pure functions of the dashboard data and the catalog.
import type { Catalog, EntityKind } from '../api/types';
import { CATEGORY_COLORS, isReportedCategory, REPORTED_CATEGORIES } from '../lib/categories';
import { entityColor, UNTAGGED_COLOR } from '../lib/colors';
import { breakdown, type Breakdown, type BucketRow, type Contribution } from '../lib/columns';
import type { FilterKind } from '../lib/filters';
import { bucketToColumn, type Bucket } from '../lib/range';
import type { DashboardData } from '../state/controller';

/** The chart key of time without a tag. */
export const UNTAGGED_KEY = '__untagged__';

export interface ChildRow {
  kind: EntityKind;
  name: string;
  label: string;
  hasIcon: boolean;
  seconds: number;
  /** Share of the parent row. */
  share: number;
}

export interface EntityRow {
  key: string;
  label: string;
  /** Shown beside the label when it differs from it (a website's host). */
  detail?: string;
  seconds: number;
  color: string;
  kind?: EntityKind;
  hasIcon?: boolean;
  children?: ChildRow[];
}

export interface ReportModel {
  filterKind: FilterKind;
  /** Largest first, ties by key. */
  rows: EntityRow[];
  chartRows: BucketRow[];
  colorOf(key: string): string;
  labelOf(key: string): string;
  /** The entities inside one segment, where the view has them. */
  segmentBreakdown?(column: number, key: string): Breakdown;
}

export interface ModelTexts {
  untagged: string;
  category(category: string): string;
}

export interface ModelInput {
  data: DashboardData;
  catalog: Catalog | null;
  bucket: Bucket;
  columns: number;
  texts: ModelTexts;
}

function entityLabeller(catalog: Catalog | null) {
  const apps = new Map((catalog?.apps ?? []).map((a) => [a.name, a]));
  const websites = new Map((catalog?.websites ?? []).map((w) => [w.host, w]));
  return {
    app: (name: string) => apps.get(name),
    website: (host: string) => websites.get(host),
    label(kind: EntityKind, name: string, fallbackTitle = ''): string {
      const title = kind === 'app' ? apps.get(name)?.title : websites.get(name)?.title;
      return title || fallbackTitle || name;
    },
  };
}

const byRowOrder = (a: { key: string; seconds: number }, b: { key: string; seconds: number }) =>
  b.seconds - a.seconds || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);

/** Sorts rows and gives each its colour: its own, else the palette slot of its position. */
function finishRows(rows: Omit<EntityRow, 'color'>[], ownColor: (key: string) => string | undefined): EntityRow[] {
  return rows
    .filter((r) => r.seconds > 0)
    .sort(byRowOrder)
    .map((row, position) => ({ ...row, color: entityColor(ownColor(row.key), position) }));
}

function childRows(
  items: readonly Contribution[],
  total: number,
  names: ReturnType<typeof entityLabeller>,
  titles: ReadonlyMap<string, string> = new Map(),
): ChildRow[] {
  const merged = new Map<string, Contribution>();
  for (const item of items) {
    const id = `${item.kind}\u0000${item.name}`;
    const known = merged.get(id);
    merged.set(id, { ...item, seconds: (known?.seconds ?? 0) + item.seconds });
  }
  return [...merged.values()]
    .filter((c) => c.seconds > 0)
    .sort((a, b) => b.seconds - a.seconds || a.name.localeCompare(b.name))
    .map((c) => ({
      ...c,
      label: names.label(c.kind, c.name, titles.get(c.name)),
      hasIcon: c.kind === 'app' && (names.app(c.name)?.has_icon ?? false),
      share: total > 0 ? c.seconds / total : 0,
    }));
}

function modelFrom(rows: EntityRow[], base: Omit<ReportModel, 'rows' | 'colorOf' | 'labelOf'>, fallback: {
  color(key: string): string;
  label(key: string): string;
}): ReportModel {
  const byKey = new Map(rows.map((r) => [r.key, r]));
  return {
    ...base,
    rows,
    colorOf: (key) => byKey.get(key)?.color ?? fallback.color(key),
    labelOf: (key) => byKey.get(key)?.label ?? fallback.label(key),
  };
}

/** The categories of the range: the Overview chart and the By Category view. */
export function categoryModel({ data, catalog, bucket, columns, texts }: ModelInput): ReportModel {
  const names = entityLabeller(catalog);
  const chartRows: BucketRow[] = [];
  const totals = new Map<string, number>();
  for (const b of data.buckets ?? []) {
    for (const category of REPORTED_CATEGORIES) {
      chartRows.push({ bucket: b.bucket, key: category, seconds: b[category] });
      totals.set(category, (totals.get(category) ?? 0) + b[category]);
    }
  }
  const entities = (data.entity_category_buckets ?? []).filter((e) => isReportedCategory(e.category));
  const rows = finishRows(
    REPORTED_CATEGORIES.map((category) => {
      const seconds = totals.get(category) ?? 0;
      const inside = entities.filter((e) => e.category === category);
      return {
        key: category,
        label: texts.category(category),
        seconds,
        children: childRows(inside, seconds, names),
      };
    }),
    (key) => CATEGORY_COLORS[key as keyof typeof CATEGORY_COLORS],
  );
  return modelFrom(
    rows,
    {
      filterKind: 'categories',
      chartRows,
      segmentBreakdown: (column, key) =>
        breakdown(
          entities
            .filter((e) => e.category === key && bucketToColumn(bucket, e.bucket, columns) === column)
            .map((e) => ({ kind: e.kind, name: names.label(e.kind, e.name), seconds: e.seconds })),
        ),
    },
    {
      color: (key) => CATEGORY_COLORS[key as keyof typeof CATEGORY_COLORS] ?? CATEGORY_COLORS.neutral,
      label: (key) => texts.category(key),
    },
  );
}

export const tagKey = (tag: string) => (tag === '' ? UNTAGGED_KEY : tag);

export function tagModel({ data, catalog, bucket, columns, texts }: ModelInput): ReportModel {
  const names = entityLabeller(catalog);
  const tagColors = { ...(data.tag_colors ?? {}), ...(catalog?.tag_colors ?? {}) };
  const label = (key: string) => (key === UNTAGGED_KEY ? texts.untagged : key);
  const rows = finishRows(
    (data.tag_summary ?? []).map(({ tag, seconds }) => {
      const key = tagKey(tag);
      const inside = (data.tag_apps ?? []).filter((a) => a.tag === tag);
      return {
        key,
        label: label(key),
        seconds,
        children: childRows(
          inside.map((a) => ({ kind: a.kind, name: a.app, seconds: a.seconds })),
          seconds,
          names,
          new Map(inside.map((a) => [a.app, a.title])),
        ),
      };
    }),
    (key) => (key === UNTAGGED_KEY ? UNTAGGED_COLOR : tagColors[key]),
  );
  const entities = data.entity_tag_buckets ?? [];
  return modelFrom(
    rows,
    {
      filterKind: 'tags',
      chartRows: (data.tag_buckets ?? []).map((b) => ({ bucket: b.bucket, key: tagKey(b.tag), seconds: b.seconds })),
      segmentBreakdown: (column, key) =>
        breakdown(
          entities
            .filter((e) => tagKey(e.tag) === key && bucketToColumn(bucket, e.bucket, columns) === column)
            .map((e) => ({ kind: e.kind, name: names.label(e.kind, e.name), seconds: e.seconds })),
        ),
    },
    { color: (key) => (key === UNTAGGED_KEY ? UNTAGGED_COLOR : (tagColors[key] ?? UNTAGGED_COLOR)), label },
  );
}

export function appModel({ data, catalog }: ModelInput): ReportModel {
  const names = entityLabeller(catalog);
  const summary = data.summary ?? [];
  const rows = finishRows(
    summary.map((s) => ({
      key: s.app,
      label: names.label('app', s.app, s.title),
      seconds: s.seconds,
      kind: 'app' as const,
      hasIcon: names.app(s.app)?.has_icon ?? false,
    })),
    (key) => names.app(key)?.color || summary.find((s) => s.app === key)?.color,
  );
  return modelFrom(
    rows,
    {
      filterKind: 'apps',
      chartRows: (data.app_buckets ?? []).map((b) => ({ bucket: b.bucket, key: b.app, seconds: b.seconds })),
    },
    { color: () => UNTAGGED_COLOR, label: (key) => names.label('app', key) },
  );
}

export function websiteModel({ data, catalog }: ModelInput): ReportModel {
  const names = entityLabeller(catalog);
  const summary = data.website_summary ?? [];
  const rows = finishRows(
    summary.map((s) => {
      const label = names.label('website', s.host, s.title);
      return {
        key: s.host,
        label,
        detail: label !== s.host ? s.host : undefined,
        seconds: s.seconds,
        kind: 'website' as const,
      };
    }),
    (key) => names.website(key)?.color || summary.find((s) => s.host === key)?.color,
  );
  return modelFrom(
    rows,
    {
      filterKind: 'hosts',
      chartRows: (data.website_buckets ?? []).map((b) => ({ bucket: b.bucket, key: b.host, seconds: b.seconds })),
    },
    { color: () => UNTAGGED_COLOR, label: (key) => names.label('website', key) },
  );
}
