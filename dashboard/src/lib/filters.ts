// Chart filters: which keys of a view are hidden from its chart. They live in
// local storage until the next tab switch.
import { readStringList, StorageKeys, writeStringList } from './storage';

export type FilterKind = 'tags' | 'apps' | 'hosts' | 'categories';
export const FILTER_KINDS: readonly FilterKind[] = ['tags', 'apps', 'hosts', 'categories'];

const storageKey = (kind: FilterKind) => `${StorageKeys.hiddenPrefix}${kind}`;

export function loadHidden(kind: FilterKind): string[] {
  return readStringList(storageKey(kind));
}

export function saveHidden(kind: FilterKind, hidden: readonly string[]): void {
  writeStringList(storageKey(kind), hidden);
}

/** Shows a hidden key or hides a shown one. */
export function toggleKey(hidden: readonly string[], key: string): string[] {
  return hidden.includes(key) ? hidden.filter((k) => k !== key) : [...hidden, key];
}

/** The toolbar's one button: show everything when anything is hidden, else hide every key of the view. */
export function showOrHideAll(hidden: readonly string[], keys: readonly string[]): string[] {
  return keys.some((k) => hidden.includes(k)) ? [] : [...keys];
}

/** Hidden keys become visible and visible ones hidden. */
export function invertKeys(hidden: readonly string[], keys: readonly string[]): string[] {
  return keys.filter((k) => !hidden.includes(k));
}

/** Makes one key the only visible one; on a key that already is, shows everything again. */
export function soloKey(hidden: readonly string[], keys: readonly string[], key: string): string[] {
  const visible = keys.filter((k) => !hidden.includes(k));
  if (visible.length === 1 && visible[0] === key) return [];
  return keys.filter((k) => k !== key);
}
