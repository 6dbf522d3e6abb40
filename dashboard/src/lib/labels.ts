// Texts of the time axis and of the range title, in the UI language.
import { columnDate, lastDayOf, startOf, type LocalDate, type TimeRange } from './range';

const pad2 = (n: number) => String(n).padStart(2, '0');

function format(lang: string, date: LocalDate, options: Intl.DateTimeFormatOptions): string {
  return new Intl.DateTimeFormat(lang, options).format(startOf(date));
}

export function capitalize(text: string, lang: string): string {
  return text.charAt(0).toLocaleUpperCase(lang) + text.slice(1);
}

/** The labels under the columns; blank where the axis would get crowded. */
export function columnLabels(range: TimeRange, lang: string): string[] {
  return Array.from({ length: range.columns }, (_, i) => {
    switch (range.granularity) {
      case 'daily':
        return i % 3 === 0 ? pad2(i) : '';
      case 'weekly':
        return format(lang, columnDate(range, i), { weekday: 'short' });
      case 'monthly':
        return i % 3 === 0 ? String(i + 1) : '';
      case 'yearly':
        return format(lang, columnDate(range, i), { month: 'short' });
    }
  });
}

/** The full name of one column, for tooltips and screen readers. */
export function columnTitle(range: TimeRange, column: number, lang: string): string {
  const date = columnDate(range, column);
  switch (range.granularity) {
    case 'daily':
      return `${pad2(column)}:00`;
    case 'weekly':
      return capitalize(format(lang, date, { weekday: 'long', month: 'short', day: 'numeric' }), lang);
    case 'monthly':
      return capitalize(format(lang, date, { weekday: 'short', month: 'short', day: 'numeric' }), lang);
    case 'yearly':
      return capitalize(format(lang, date, { month: 'long', year: 'numeric' }), lang);
  }
}

export type WeekJoin = (parts: { start: string; end: string; year: string }) => string;

/** The heading of the range: a day, a week (first – last day, year), a month or a year. */
export function rangeTitle(range: TimeRange, lang: string, joinWeek: WeekJoin): string {
  const first = range.firstDay;
  let title: string;
  switch (range.granularity) {
    case 'daily':
      title = format(lang, first, { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' });
      break;
    case 'weekly': {
      const short: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric' };
      const last = lastDayOf(range);
      title = joinWeek({
        start: format(lang, first, short),
        end: format(lang, last, short),
        year: format(lang, last, { year: 'numeric' }),
      });
      break;
    }
    case 'monthly':
      title = format(lang, first, { month: 'long', year: 'numeric' });
      break;
    case 'yearly':
      title = format(lang, first, { year: 'numeric' });
      break;
  }
  return capitalize(title, lang);
}

/** Short month names, January first, for the month selector. */
export function monthNames(lang: string): string[] {
  return Array.from({ length: 12 }, (_, i) =>
    capitalize(format(lang, { year: 2024, month: i + 1, day: 1 }, { month: 'long' }), lang),
  );
}

/** A local clock time such as 14:05 (or 2:05 PM) for an instant. */
export function clockTime(time: Date, lang: string): string {
  return new Intl.DateTimeFormat(lang, { hour: 'numeric', minute: '2-digit' }).format(time);
}

/** A local date such as Dec 16, 2026. */
export function shortDate(date: LocalDate, lang: string, withYear = true): string {
  return format(lang, date, withYear ? { month: 'short', day: 'numeric', year: 'numeric' } : { month: 'short', day: 'numeric' });
}
