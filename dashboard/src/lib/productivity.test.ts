import { describe, expect, it } from 'vitest';
import { activeSeconds, productivityScore } from './productivity';

const c = (productive: number, neutral: number, distracting: number, personal: number) => ({
  productive,
  neutral,
  distracting,
  personal,
});

describe('productivity score', () => {
  it.each([
    [c(3600, 0, 0, 0), 100],
    [c(0, 0, 3600, 0), 0],
    [c(0, 3600, 0, 0), 50],
    [c(3600, 3600, 3600, 0), 50],
    [c(7200, 1800, 900, 0), ((7200 + 900) / 9900) * 100],
    [c(3600, 0, 3600, 99999), 50],
  ])('%o → %f', (seconds, expected) => {
    expect(productivityScore(seconds)).toBeCloseTo(expected, 10);
  });

  it('is not available without productive, neutral or distracting time, even with personal time', () => {
    expect(productivityScore(c(0, 0, 0, 0))).toBeNull();
    expect(productivityScore(c(0, 0, 0, 5400))).toBeNull();
  });

  it('counts all four categories as active time', () => {
    expect(activeSeconds(c(1, 2, 3, 4))).toBe(10);
  });
});
