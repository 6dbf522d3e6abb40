// The one way durations are written anywhere in the dashboard.

function parts(seconds: number): { h: number; m: number; s: number } {
  const total = Math.max(0, Math.floor(seconds));
  return { h: Math.floor(total / 3600), m: Math.floor((total % 3600) / 60), s: total % 60 };
}

/** "45s", "12m", "2h 5m": seconds are dropped from a minute on. */
export function formatDuration(seconds: number): string {
  const total = Math.max(0, Math.floor(seconds));
  if (total < 60) return `${total}s`;
  const { h, m } = parts(total);
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

/** Like formatDuration, but keeps the seconds of amounts that are not whole minutes: "1h 5m 30s". */
export function formatDurationPrecise(seconds: number): string {
  const base = formatDuration(seconds);
  const { s } = parts(seconds);
  return seconds >= 60 && s > 0 ? `${base} ${s}s` : base;
}
