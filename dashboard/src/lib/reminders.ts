// The two reminder bars of the overview, from the streak the server reports.

/** From this share of the way on, a bar turns to its warning style. */
export const WARNING_SHARE = 0.75;

export interface StepAwayBar {
  share: number;
  /** Seconds until the reminder, 0 once it was due. */
  remaining: number;
  /** When the threshold was crossed (ms), once it was. */
  sentAt: number | null;
  warning: boolean;
}

/** Progress towards the step-away reminder; `polledAt` (ms) is when the streak was read. */
export function stepAwayBar(streakSeconds: number, thresholdMinutes: number, polledAt: number): StepAwayBar {
  const threshold = Math.max(1, thresholdMinutes * 60);
  const share = Math.min(1, streakSeconds / threshold);
  const reached = streakSeconds >= threshold;
  return {
    share,
    remaining: reached ? 0 : threshold - streakSeconds,
    sentAt: reached ? polledAt - (streakSeconds - threshold) * 1000 : null,
    warning: share >= WARNING_SHARE,
  };
}

export interface HydrationBar {
  share: number;
  /** Seconds until the next reminder. */
  remaining: number;
  warning: boolean;
}

/** Position inside the current hydration interval and the time to the next reminder. */
export function hydrationBar(streakSeconds: number, intervalMinutes: number): HydrationBar {
  const interval = Math.max(1, intervalMinutes * 60);
  const position = Math.max(0, streakSeconds) % interval;
  const share = position / interval;
  return { share, remaining: interval - position, warning: share >= WARNING_SHARE };
}
