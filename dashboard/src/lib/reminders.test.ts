import { describe, expect, it } from 'vitest';
import { hydrationBar, stepAwayBar } from './reminders';

describe('step-away bar', () => {
  it('shows the way to the threshold, warning from three quarters', () => {
    expect(stepAwayBar(1200, 50, 0)).toEqual({ share: 0.4, remaining: 1800, sentAt: null, warning: false });
    expect(stepAwayBar(2250, 50, 0).warning).toBe(true);
  });

  it('tells when the threshold was crossed once it was', () => {
    const polledAt = 1_000_000;
    expect(stepAwayBar(3120, 50, polledAt)).toEqual({ share: 1, remaining: 0, sentAt: polledAt - 120_000, warning: true });
  });
});

describe('hydration bar', () => {
  it('shows the position inside the current interval', () => {
    expect(hydrationBar(600, 45)).toEqual({ share: 600 / 2700, remaining: 2100, warning: false });
    expect(hydrationBar(2700 + 2100, 45)).toEqual({ share: 2100 / 2700, remaining: 600, warning: true });
    expect(hydrationBar(2700, 45)).toEqual({ share: 0, remaining: 2700, warning: false });
  });
});
