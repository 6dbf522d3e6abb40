import { describe, expect, it } from 'vitest';
import { advancedSoFar, goalPercent } from './goals';

describe('goal percent', () => {
  it.each([
    [0, 3600, 0],
    [2699, 3600, 74],
    [2700, 3600, 75],
    [3599, 3600, 99],
    [3600, 3600, 100],
    [3601, 3600, 101],
    [3635, 3600, 101], // floor gives 100, but over the target always reads above 100
    [3636, 3600, 101],
    [5400, 3600, 150],
    [10800, 3600, 300],
    [100, 0, 0],
  ])('%i of %i s → %i %%', (soFar, target, expected) => {
    expect(goalPercent(soFar, target)).toBe(expected);
  });
});

describe('local advance of a goal bar', () => {
  const target = 3600;
  const poll = (at: number, soFar: number) => ({ at: at * 1000, soFar });

  it('moves one second per second near the target after steady growth', () => {
    const previous = poll(0, 3530);
    const last = poll(15, 3545);
    expect(advancedSoFar(previous, last, target, 15_000)).toBe(3545);
    expect(advancedSoFar(previous, last, target, 22_400)).toBe(3552);
  });

  it('stops 20 s after the last answer and never passes the target', () => {
    expect(advancedSoFar(poll(0, 3530), poll(15, 3545), target, 60_000)).toBe(3565);
    expect(advancedSoFar(poll(0, 3575), poll(15, 3590), target, 30_000)).toBe(3600);
  });

  it('stays put when not within a minute of the target', () => {
    expect(advancedSoFar(poll(0, 3400), poll(15, 3415), target, 25_000)).toBe(3415);
    expect(advancedSoFar(poll(0, 3600), poll(15, 3615), target, 25_000)).toBe(3615);
  });

  it('stays put without two answers that grew with the clock', () => {
    expect(advancedSoFar(undefined, poll(15, 3545), target, 25_000)).toBe(3545);
    expect(advancedSoFar(poll(0, 3545), poll(15, 3545), target, 25_000)).toBe(3545); // idle
    expect(advancedSoFar(poll(0, 3500), poll(15, 3545), target, 25_000)).toBe(3545); // grew faster than time
    expect(advancedSoFar(poll(0, 3540), poll(60, 3545), target, 70_000)).toBe(3545); // mostly idle
  });
});
