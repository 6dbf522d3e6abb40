// Local storage that never throws: private windows, disabled storage and full
// quotas all behave like an empty, forgetful store.

export const StorageKeys = {
  language: 'kelvo.language',
  theme: 'kelvo.theme',
  onboardingSeen: 'kelvo.onboarding.seen',
  updateDismissed: 'kelvo.update.dismissed',
  setupDismissed: 'kelvo.setup.dismissed',
  hiddenPrefix: 'kelvo.chart.hidden.',
} as const;

export function readItem(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeItem(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // The choice then lasts for this page only.
  }
}

export function removeItem(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Nothing stored that could be removed.
  }
}

/** Reads a JSON array of strings; anything else reads as empty. */
export function readStringList(key: string): string[] {
  const raw = readItem(key);
  if (raw === null) return [];
  try {
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) ? parsed.filter((v): v is string => typeof v === 'string') : [];
  } catch {
    return [];
  }
}

/** Stores a list as a JSON array, or removes the key when the list is empty. */
export function writeStringList(key: string, values: readonly string[]): void {
  if (values.length === 0) removeItem(key);
  else writeItem(key, JSON.stringify(values));
}
