import { describe, expect, it } from 'vitest';
import { formatDuration, formatDurationPrecise } from './duration';

describe('duration formatter', () => {
  it.each([
    [0, '0s', '0s'],
    [45, '45s', '45s'],
    [59, '59s', '59s'],
    [60, '1m', '1m'],
    [90, '1m', '1m 30s'],
    [3599, '59m', '59m 59s'],
    [3600, '1h 0m', '1h 0m'],
    [7500, '2h 5m', '2h 5m'],
    [3930, '1h 5m', '1h 5m 30s'],
    [90061, '25h 1m', '25h 1m 1s'],
    [-5, '0s', '0s'],
    [59.9, '59s', '59s'],
  ])('%s s → %s / %s', (seconds, short, precise) => {
    expect(formatDuration(seconds)).toBe(short);
    expect(formatDurationPrecise(seconds)).toBe(precise);
  });
});
