// The time-range model: a granularity plus an anchor date (local calendar,
// YYYY-MM-DD) give the range shown, its API bucket and its chart columns.
// Everything is computed from local calendar fields, so days with a
// daylight-saving change still run from local midnight to local midnight.

export type Granularity = 'daily' | 'weekly' | 'monthly' | 'yearly';
export const GRANULARITIES: readonly Granularity[] = ['daily', 'weekly', 'monthly', 'yearly'];

export type Bucket = 'hour' | 'dow' | 'dom' | 'month';

export interface LocalDate {
  year: number;
  /** 1 to 12 */
  month: number;
  day: number;
}

export interface TimeRange {
  granularity: Granularity;
  anchor: string;
  /** First local day of the range. */
  firstDay: LocalDate;
  start: Date;
  /** Exclusive. */
  end: Date;
  /** Unix seconds of start and end, as the API takes them. */
  from: number;
  to: number;
  bucket: Bucket;
  columns: number;
}

/** The dates a user may pick, both inclusive, as YYYY-MM-DD. */
export interface DateSpan {
  min: string;
  max: string;
}

const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;

const pad2 = (n: number) => String(n).padStart(2, '0');

export function formatDate(d: LocalDate): string {
  return `${String(d.year).padStart(4, '0')}-${pad2(d.month)}-${pad2(d.day)}`;
}

/** Parses YYYY-MM-DD strictly: the text must name a real calendar day. */
export function parseDate(text: string): LocalDate | null {
  const m = DATE_PATTERN.exec(text);
  if (!m) return null;
  const d = { year: Number(m[1]), month: Number(m[2]), day: Number(m[3]) };
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) return null;
  return d;
}

export function daysInMonth(year: number, month: number): number {
  return new Date(year, month, 0).getDate();
}

/** The local calendar date of an instant. */
export function dateOf(time: Date): LocalDate {
  return { year: time.getFullYear(), month: time.getMonth() + 1, day: time.getDate() };
}

/** The first instant of a local day (midnight, or the first existing instant when a clock change skips it). */
export function startOf(d: LocalDate): Date {
  return new Date(d.year, d.month - 1, d.day);
}

export function addDays(d: LocalDate, days: number): LocalDate {
  return dateOf(new Date(d.year, d.month - 1, d.day + days));
}

export function todayLocal(now: Date = new Date()): string {
  return formatDate(dateOf(now));
}

const unix = (t: Date) => Math.floor(t.getTime() / 1000);

/** The range of a granularity around a valid anchor date. */
export function computeRange(granularity: Granularity, anchor: string): TimeRange {
  const a = parseDate(anchor);
  if (!a) throw new Error(`invalid anchor date ${JSON.stringify(anchor)}`);
  let firstDay: LocalDate;
  let end: Date;
  let bucket: Bucket;
  let columns: number;
  switch (granularity) {
    case 'daily':
      firstDay = a;
      end = new Date(a.year, a.month - 1, a.day + 1);
      bucket = 'hour';
      columns = 24;
      break;
    case 'weekly': {
      const weekday = startOf(a).getDay();
      firstDay = addDays(a, -weekday);
      end = new Date(firstDay.year, firstDay.month - 1, firstDay.day + 7);
      bucket = 'dow';
      columns = 7;
      break;
    }
    case 'monthly':
      firstDay = { year: a.year, month: a.month, day: 1 };
      end = new Date(a.year, a.month, 1);
      bucket = 'dom';
      columns = daysInMonth(a.year, a.month);
      break;
    case 'yearly':
      firstDay = { year: a.year, month: 1, day: 1 };
      end = new Date(a.year + 1, 0, 1);
      bucket = 'month';
      columns = 12;
      break;
  }
  const start = startOf(firstDay);
  return { granularity, anchor, firstDay, start, end, from: unix(start), to: unix(end), bucket, columns };
}

/** The last local day inside the range (the day of end minus one second). */
export function lastDayOf(range: TimeRange): LocalDate {
  return dateOf(new Date(range.end.getTime() - 1000));
}

/**
 * Column index of an API bucket value, or null when the value lies outside
 * the columns. Hour and weekday buckets are 0-based, day and month 1-based.
 */
export function bucketToColumn(bucket: Bucket, value: number, columns: number): number | null {
  const index = bucket === 'hour' || bucket === 'dow' ? value : value - 1;
  return Number.isInteger(index) && index >= 0 && index < columns ? index : null;
}

/** From the day of the oldest data (today when there is none) to today. */
export function selectableSpan(dataFrom: number | null | undefined, now: Date = new Date()): DateSpan {
  const max = todayLocal(now);
  if (dataFrom === null || dataFrom === undefined) return { min: max, max };
  const min = todayLocal(new Date(dataFrom * 1000));
  return { min: min < max ? min : max, max };
}

/** An anchor inside the span; text that is not a date becomes today (the span's end). */
export function clampAnchor(anchor: string, span: DateSpan): string {
  if (!parseDate(anchor)) return span.max;
  if (anchor < span.min) return span.min;
  if (anchor > span.max) return span.max;
  return anchor;
}

function overlapsSpan(range: TimeRange, span: DateSpan): boolean {
  return formatDate(range.firstDay) <= span.max && formatDate(lastDayOf(range)) >= span.min;
}

export interface RangeChoice {
  granularity: Granularity;
  anchor: string;
}

/**
 * Where a click on a column leads: a day of a week or month opens that day,
 * a month of a year opens that month. Daily columns, and targets outside the
 * selectable dates, lead nowhere.
 */
export function drillTarget(range: TimeRange, column: number, span: DateSpan): RangeChoice | null {
  if (column < 0 || column >= range.columns) return null;
  switch (range.granularity) {
    case 'daily':
      return null;
    case 'weekly':
    case 'monthly': {
      const day = formatDate(addDays(range.firstDay, column));
      return day >= span.min && day <= span.max ? { granularity: 'daily', anchor: day } : null;
    }
    case 'yearly': {
      const month = computeRange('monthly', formatDate({ year: range.firstDay.year, month: column + 1, day: 1 }));
      return overlapsSpan(month, span) ? { granularity: 'monthly', anchor: clampAnchor(month.anchor, span) } : null;
    }
  }
}

/** The anchor of the previous (-1) or next (+1) period, or null when that period has no selectable day. */
export function stepAnchor(range: TimeRange, direction: -1 | 1, span: DateSpan): string | null {
  const f = range.firstDay;
  let first: LocalDate;
  switch (range.granularity) {
    case 'daily':
      first = addDays(f, direction);
      break;
    case 'weekly':
      first = addDays(f, 7 * direction);
      break;
    case 'monthly':
      first = dateOf(new Date(f.year, f.month - 1 + direction, 1));
      break;
    case 'yearly':
      first = { year: f.year + direction, month: 1, day: 1 };
      break;
  }
  const next = computeRange(range.granularity, formatDate(first));
  return overlapsSpan(next, span) ? clampAnchor(next.anchor, span) : null;
}

/** The years of the span, oldest first, for the year selector. */
export function yearsOf(span: DateSpan): number[] {
  const first = Number(span.min.slice(0, 4));
  const last = Number(span.max.slice(0, 4));
  const years: number[] = [];
  for (let y = first; y <= last; y++) years.push(y);
  return years;
}

/** The local date of a column: the hour's day, the weekday's or day's date, or the month's first day. */
export function columnDate(range: TimeRange, column: number): LocalDate {
  switch (range.granularity) {
    case 'daily':
      return range.firstDay;
    case 'weekly':
    case 'monthly':
      return addDays(range.firstDay, column);
    case 'yearly':
      return { year: range.firstDay.year, month: column + 1, day: 1 };
  }
}
