import { describe, expect, it } from 'vitest';
import { breakdown, buildColumns, largestTotal } from './columns';

describe('chart columns', () => {
  const rows = [
    { bucket: 1, key: 'b', seconds: 100 },
    { bucket: 1, key: 'a', seconds: 300 },
    { bucket: 1, key: 'c', seconds: 300 },
    { bucket: 1, key: 'b', seconds: 250 },
    { bucket: 3, key: 'a', seconds: 60 },
    { bucket: 3, key: 'z', seconds: 0 },
    { bucket: 29, key: 'a', seconds: 999 },
    { bucket: 0, key: 'a', seconds: 999 },
  ];

  it('makes one column per day, adds up keys and sorts segments largest first (ties by key)', () => {
    const columns = buildColumns(rows, 'dom', 28);
    expect(columns).toHaveLength(28);
    expect(columns[0]).toEqual({
      index: 0,
      segments: [
        { key: 'b', seconds: 350 },
        { key: 'a', seconds: 300 },
        { key: 'c', seconds: 300 },
      ],
      total: 950,
    });
    expect(columns[2]).toEqual({ index: 2, segments: [{ key: 'a', seconds: 60 }], total: 60 });
    expect(columns[1]).toEqual({ index: 1, segments: [], total: 0 });
  });

  it('ignores buckets outside the range (29 February of a common year, day 0)', () => {
    expect(largestTotal(buildColumns(rows, 'dom', 28))).toBe(950);
    expect(buildColumns(rows, 'dom', 29)[28].total).toBe(999);
  });

  it('drops hidden keys from the segments and the totals', () => {
    const columns = buildColumns(rows, 'dom', 28, new Set(['b']));
    expect(columns[0].segments.map((s) => s.key)).toEqual(['a', 'c']);
    expect(columns[0].total).toBe(600);
  });

  it('maps hour and weekday buckets from 0 and month buckets from 1', () => {
    expect(buildColumns([{ bucket: 0, key: 'x', seconds: 5 }], 'hour', 24)[0].total).toBe(5);
    expect(buildColumns([{ bucket: 6, key: 'x', seconds: 5 }], 'dow', 7)[6].total).toBe(5);
    expect(buildColumns([{ bucket: 12, key: 'x', seconds: 5 }], 'month', 12)[11].total).toBe(5);
  });
});

describe('tooltip breakdown', () => {
  it('lists the six largest contributors with their share and counts the rest', () => {
    const items = Array.from({ length: 8 }, (_, i) => ({ kind: 'app' as const, name: `app${i}`, seconds: (i + 1) * 10 }));
    items.push({ kind: 'app', name: 'app0', seconds: 75 });
    const result = breakdown(items);
    expect(result.top.map((c) => c.name)).toEqual(['app0', 'app7', 'app6', 'app5', 'app4', 'app3']);
    expect(result.top[0].share).toBeCloseTo(85 / 435);
    expect(result.more).toBe(2);
  });

  it('keeps an application and a website of the same name apart', () => {
    const result = breakdown([
      { kind: 'app', name: 'mail', seconds: 10 },
      { kind: 'website', name: 'mail', seconds: 30 },
    ]);
    expect(result.top.map((c) => [c.kind, c.share])).toEqual([
      ['website', 0.75],
      ['app', 0.25],
    ]);
  });
});
