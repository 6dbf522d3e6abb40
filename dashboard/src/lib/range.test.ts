import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  bucketToColumn,
  clampAnchor,
  computeRange,
  drillTarget,
  parseDate,
  selectableSpan,
  stepAnchor,
  yearsOf,
  type DateSpan,
} from './range';

const local = (y: number, m: number, d: number, h = 0) => Math.floor(new Date(y, m - 1, d, h).getTime() / 1000);

function inZone(zone: string) {
  let saved: string | undefined;
  beforeEach(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterEach(() => {
    process.env.TZ = saved;
  });
}

describe('computeRange', () => {
  inZone('Europe/Berlin');

  it.each([
    // granularity, anchor, first day, end (exclusive), bucket, columns
    ['daily', '2026-12-16', [2026, 12, 16], [2026, 12, 17], 'hour', 24],
    ['weekly', '2026-12-16', [2026, 12, 13], [2026, 12, 20], 'dow', 7],
    ['weekly', '2026-12-13', [2026, 12, 13], [2026, 12, 20], 'dow', 7],
    ['weekly', '2026-12-19', [2026, 12, 13], [2026, 12, 20], 'dow', 7],
    ['weekly', '2027-01-01', [2026, 12, 27], [2027, 1, 3], 'dow', 7],
    ['monthly', '2026-12-16', [2026, 12, 1], [2027, 1, 1], 'dom', 31],
    ['monthly', '2028-02-29', [2028, 2, 1], [2028, 3, 1], 'dom', 29],
    ['monthly', '2026-02-14', [2026, 2, 1], [2026, 3, 1], 'dom', 28],
    ['monthly', '2026-04-30', [2026, 4, 1], [2026, 5, 1], 'dom', 30],
    ['yearly', '2026-06-30', [2026, 1, 1], [2027, 1, 1], 'month', 12],
  ] as const)('%s %s', (granularity, anchor, first, end, bucket, columns) => {
    const range = computeRange(granularity, anchor);
    expect(range.from).toBe(local(first[0], first[1], first[2]));
    expect(range.to).toBe(local(end[0], end[1], end[2]));
    expect(range.bucket).toBe(bucket);
    expect(range.columns).toBe(columns);
  });

  it('refuses an anchor that is not a date', () => {
    expect(() => computeRange('daily', '2026-02-30')).toThrow();
  });
});

describe('daylight-saving days still run from local midnight to local midnight', () => {
  describe('in New York', () => {
    inZone('America/New_York');

    it('the spring-forward day has 23 hours and the fall-back day 25', () => {
      const spring = computeRange('daily', '2026-03-08');
      expect(new Date(spring.from * 1000).getHours()).toBe(0);
      expect(new Date(spring.to * 1000).getHours()).toBe(0);
      expect(spring.to - spring.from).toBe(23 * 3600);
      const fall = computeRange('daily', '2026-11-01');
      expect(fall.to - fall.from).toBe(25 * 3600);
    });

    it('a week across the change is one hour short', () => {
      const week = computeRange('weekly', '2026-03-10');
      expect(week.from).toBe(local(2026, 3, 8));
      expect(week.to - week.from).toBe(7 * 86400 - 3600);
    });
  });

  describe('where the clock change skips midnight', () => {
    inZone('America/Santiago');

    it('the day starts at its first existing instant', () => {
      const day = computeRange('daily', '2026-09-06');
      const start = new Date(day.from * 1000);
      expect(start.getDate()).toBe(6);
      expect(start.getHours()).toBe(1);
      expect(day.to - day.from).toBe(23 * 3600);
    });
  });
});

describe('bucketToColumn', () => {
  it.each([
    ['hour', 0, 24, 0],
    ['hour', 23, 24, 23],
    ['hour', 24, 24, null],
    ['dow', 6, 7, 6],
    ['dom', 1, 29, 0],
    ['dom', 29, 29, 28],
    ['dom', 30, 29, null],
    ['dom', 0, 31, null],
    ['month', 12, 12, 11],
    ['month', 13, 12, null],
  ] as const)('%s %i of %i columns → %s', (bucket, value, columns, expected) => {
    expect(bucketToColumn(bucket, value, columns)).toBe(expected);
  });
});

describe('selectable dates', () => {
  inZone('Europe/Berlin');
  const now = new Date(2026, 11, 15, 9, 30);

  it('run from the day of the oldest data to today, or only today without data', () => {
    expect(selectableSpan(local(2026, 3, 9, 14), now)).toEqual({ min: '2026-03-09', max: '2026-12-15' });
    expect(selectableSpan(null, now)).toEqual({ min: '2026-12-15', max: '2026-12-15' });
  });

  it('clamp anchors and replace malformed ones by today', () => {
    const span: DateSpan = { min: '2026-03-09', max: '2026-12-15' };
    expect(clampAnchor('2026-06-01', span)).toBe('2026-06-01');
    expect(clampAnchor('2025-12-31', span)).toBe('2026-03-09');
    expect(clampAnchor('2027-01-01', span)).toBe('2026-12-15');
    expect(clampAnchor('16.12.2026', span)).toBe('2026-12-15');
    expect(clampAnchor('2026-02-30', span)).toBe('2026-12-15');
    expect(clampAnchor('', span)).toBe('2026-12-15');
  });

  it('lists the years of the span for the year selector', () => {
    expect(yearsOf({ min: '2024-11-02', max: '2026-01-05' })).toEqual([2024, 2025, 2026]);
  });
});

describe('drillTarget', () => {
  const span: DateSpan = { min: '2026-03-09', max: '2026-12-15' };

  it('opens the day of a weekly or monthly column and the month of a yearly one', () => {
    expect(drillTarget(computeRange('weekly', '2026-12-09'), 3, span)).toEqual({ granularity: 'daily', anchor: '2026-12-09' });
    expect(drillTarget(computeRange('monthly', '2026-11-20'), 0, span)).toEqual({ granularity: 'daily', anchor: '2026-11-01' });
    expect(drillTarget(computeRange('yearly', '2026-05-05'), 6, span)).toEqual({ granularity: 'monthly', anchor: '2026-07-01' });
  });

  it('clamps a month that began before the data into the selectable dates', () => {
    expect(drillTarget(computeRange('yearly', '2026-05-05'), 2, span)).toEqual({ granularity: 'monthly', anchor: '2026-03-09' });
  });

  it('leads nowhere from a daily column or to dates that cannot be picked', () => {
    expect(drillTarget(computeRange('daily', '2026-12-15'), 9, span)).toBeNull();
    expect(drillTarget(computeRange('weekly', '2026-12-15'), 3, span)).toBeNull(); // Wednesday the 16th is tomorrow
    expect(drillTarget(computeRange('yearly', '2026-05-05'), 1, span)).toBeNull(); // February, before the data
  });
});

describe('stepAnchor', () => {
  const span: DateSpan = { min: '2026-03-09', max: '2026-12-15' };

  it('steps by the period and stops where no day can be picked', () => {
    expect(stepAnchor(computeRange('daily', '2026-12-15'), -1, span)).toBe('2026-12-14');
    expect(stepAnchor(computeRange('daily', '2026-12-15'), 1, span)).toBeNull();
    expect(stepAnchor(computeRange('weekly', '2026-03-12'), -1, span)).toBeNull();
    expect(stepAnchor(computeRange('monthly', '2026-04-10'), -1, span)).toBe('2026-03-09');
    expect(stepAnchor(computeRange('monthly', '2026-11-10'), 1, span)).toBe('2026-12-01');
    expect(stepAnchor(computeRange('yearly', '2026-11-10'), -1, span)).toBeNull();
  });
});

describe('parseDate', () => {
  it('accepts only real calendar days written YYYY-MM-DD', () => {
    expect(parseDate('2028-02-29')).toEqual({ year: 2028, month: 2, day: 29 });
    expect(parseDate('2026-02-29')).toBeNull();
    expect(parseDate('2026-2-1')).toBeNull();
    expect(parseDate('2026-13-01')).toBeNull();
  });
});
