import { describe, expect, it } from 'vitest';
import { columnLabels, rangeTitle } from './labels';
import { computeRange } from './range';

const join = ({ start, end, year }: { start: string; end: string; year: string }) => `${start} – ${end}, ${year}`;

describe('range titles and axis labels', () => {
  it('names each kind of range', () => {
    expect(rangeTitle(computeRange('daily', '2026-12-16'), 'en', join)).toBe('Wednesday, December 16, 2026');
    expect(rangeTitle(computeRange('weekly', '2026-12-16'), 'en', join)).toBe('Dec 13 – Dec 19, 2026');
    expect(rangeTitle(computeRange('weekly', '2026-12-30'), 'en', join)).toBe('Dec 27 – Jan 2, 2027');
    expect(rangeTitle(computeRange('monthly', '2026-12-16'), 'fr', join)).toBe('Décembre 2026');
    expect(rangeTitle(computeRange('yearly', '2026-12-16'), 'en', join)).toBe('2026');
  });

  it('labels every third hour and day, and every weekday and month', () => {
    const hours = columnLabels(computeRange('daily', '2026-12-16'), 'en');
    expect(hours.filter(Boolean)).toEqual(['00', '03', '06', '09', '12', '15', '18', '21']);
    const days = columnLabels(computeRange('monthly', '2028-02-10'), 'en');
    expect(days).toHaveLength(29);
    expect(days.filter(Boolean)).toEqual(['1', '4', '7', '10', '13', '16', '19', '22', '25', '28']);
    expect(columnLabels(computeRange('weekly', '2026-12-16'), 'en')).toEqual(['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']);
    expect(columnLabels(computeRange('yearly', '2026-12-16'), 'en')[2]).toBe('Mar');
  });
});
