// Goal progress as the bars show it.

/** Whole percent of the target reached; more than 100 whenever the target is exceeded. */
export function goalPercent(soFar: number, target: number): number {
  if (target <= 0) return 0;
  const percent = Math.floor((soFar * 100) / target);
  return soFar > target && percent <= 100 ? 101 : percent;
}

/** One dashboard answer's reading of a goal: when it arrived (ms) and the seconds so far. */
export interface GoalPoll {
  at: number;
  soFar: number;
}

/** The bar moves on its own only this close to the target (seconds). */
export const ADVANCE_WINDOW_SECONDS = 60;
/** ... and never further than this beyond the last answer (seconds). */
export const ADVANCE_LIMIT_SECONDS = 20;
/** Growth between two answers counts as steady when it matches the time between them within this (two samples). */
const STEADY_TOLERANCE_SECONDS = 10;

/**
 * The seconds so far to show at `now` (ms): between polls, a bar that is
 * within a minute of its target keeps growing by one second per second, at
 * most 20 s past the last answer and never past the target, but only while
 * the last two answers grew as fast as the clock did (the user is active).
 */
export function advancedSoFar(previous: GoalPoll | undefined, last: GoalPoll, target: number, now: number): number {
  const remaining = target - last.soFar;
  if (remaining <= 0 || remaining > ADVANCE_WINDOW_SECONDS || !previous) return last.soFar;
  const growth = last.soFar - previous.soFar;
  const between = (last.at - previous.at) / 1000;
  if (growth <= 0 || Math.abs(growth - between) > STEADY_TOLERANCE_SECONDS) return last.soFar;
  const elapsed = Math.max(0, Math.floor((now - last.at) / 1000));
  return Math.min(last.soFar + Math.min(elapsed, ADVANCE_LIMIT_SECONDS), target);
}
