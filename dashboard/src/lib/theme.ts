// Light, dark or the system's choice. The stored theme is applied before the
// first paint by a small script in index.html; this module changes it later.
import { readItem, removeItem, StorageKeys, writeItem } from './storage';

export type ThemeChoice = 'system' | 'light' | 'dark';
export const THEME_CHOICES: readonly ThemeChoice[] = ['system', 'light', 'dark'];

export function storedTheme(): ThemeChoice {
  const value = readItem(StorageKeys.theme);
  return value === 'light' || value === 'dark' ? value : 'system';
}

export function applyTheme(choice: ThemeChoice): void {
  if (choice === 'system') {
    removeItem(StorageKeys.theme);
    delete document.documentElement.dataset.theme;
  } else {
    writeItem(StorageKeys.theme, choice);
    document.documentElement.dataset.theme = choice;
  }
}
