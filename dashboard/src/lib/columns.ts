// Stacked chart columns from the per-bucket rows of a dashboard answer.
import { bucketToColumn, type Bucket } from './range';

export interface BucketRow {
  bucket: number;
  key: string;
  seconds: number;
}

export interface Segment {
  key: string;
  seconds: number;
}

export interface ChartColumn {
  index: number;
  /** Largest first. */
  segments: Segment[];
  total: number;
}

const bySecondsThenKey = (a: Segment, b: Segment) =>
  b.seconds - a.seconds || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);

/**
 * One column per bucket of the range: rows of the same key add up, hidden
 * keys, empty segments and buckets outside the range are dropped, and each
 * column's segments are sorted largest first.
 */
export function buildColumns(
  rows: readonly BucketRow[],
  bucket: Bucket,
  columns: number,
  hidden: ReadonlySet<string> = new Set(),
): ChartColumn[] {
  const sums = Array.from({ length: columns }, () => new Map<string, number>());
  for (const row of rows) {
    const index = bucketToColumn(bucket, row.bucket, columns);
    if (index === null || hidden.has(row.key) || row.seconds <= 0) continue;
    const column = sums[index];
    column.set(row.key, (column.get(row.key) ?? 0) + row.seconds);
  }
  return sums.map((column, index) => {
    const segments = [...column].map(([key, seconds]) => ({ key, seconds })).sort(bySecondsThenKey);
    return { index, segments, total: segments.reduce((sum, s) => sum + s.seconds, 0) };
  });
}

/** Empty columns, shown while the data does not belong to the range on screen. */
export function emptyColumns(columns: number): ChartColumn[] {
  return Array.from({ length: columns }, (_, index) => ({ index, segments: [], total: 0 }));
}

/** The largest column total: the full height of the chart. */
export function largestTotal(columns: readonly ChartColumn[]): number {
  return columns.reduce((max, c) => Math.max(max, c.total), 0);
}

export interface Contribution {
  name: string;
  kind: 'app' | 'website';
  seconds: number;
}

export interface Breakdown {
  /** The largest contributors, largest first, each with its share of the whole. */
  top: (Contribution & { share: number })[];
  /** How many smaller contributors were left out. */
  more: number;
}

/** The `limit` largest contributors of a segment or column (the same entity's rows add up). */
export function breakdown(items: readonly Contribution[], limit = 6): Breakdown {
  const merged = new Map<string, Contribution>();
  for (const item of items) {
    if (item.seconds <= 0) continue;
    const id = `${item.kind}\u0000${item.name}`;
    const known = merged.get(id);
    merged.set(id, known ? { ...known, seconds: known.seconds + item.seconds } : { ...item });
  }
  const all = [...merged.values()].sort((a, b) => b.seconds - a.seconds || a.name.localeCompare(b.name));
  const total = all.reduce((sum, c) => sum + c.seconds, 0);
  return {
    top: all.slice(0, limit).map((c) => ({ ...c, share: total > 0 ? c.seconds / total : 0 })),
    more: Math.max(0, all.length - limit),
  };
}
