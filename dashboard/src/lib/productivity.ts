import type { CategorySeconds } from './categories';

/**
 * Productive time plus half the neutral time, over productive, neutral and
 * distracting time, as 0 to 100. Personal time stays out of it. Null when
 * there is nothing to measure.
 */
export function productivityScore(c: CategorySeconds): number | null {
  const denominator = c.productive + c.neutral + c.distracting;
  if (denominator <= 0) return null;
  return ((c.productive + c.neutral * 0.5) / denominator) * 100;
}

export function activeSeconds(c: CategorySeconds): number {
  return c.productive + c.neutral + c.distracting + c.personal;
}
