// @vitest-environment jsdom
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { ApiError } from '../api/client';
import { describeError } from '../api/describe';
import { i18n, initI18n, setLanguage } from '.';
import { SUPPORTED_LANGUAGES } from './language';

type Tree = { [key: string]: string | Tree };
const dir = join(__dirname, 'locales');
const load = (code: string): Tree => JSON.parse(readFileSync(join(dir, `${code}.json`), 'utf8'));

function leaves(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') out.set(path, value);
    else for (const [k, v] of leaves(value, path)) out.set(k, v);
  }
  return out;
}

const PLURAL = /_(zero|one|two|few|many|other)$/;
const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

/** Keys without plural suffixes, each with the plural categories present and the placeholders used. */
function shape(code: string) {
  const keys = new Map<string, { plurals: string[]; placeholders: string[] }>();
  for (const [key, text] of leaves(load(code))) {
    const match = PLURAL.exec(key);
    const stem = match ? key.slice(0, match.index) : key;
    const entry = keys.get(stem) ?? { plurals: [], placeholders: [] };
    if (match) entry.plurals.push(match[1]);
    entry.placeholders = [...new Set([...entry.placeholders, ...placeholders(text)])].sort();
    keys.set(stem, entry);
  }
  return keys;
}

describe('translation tables', () => {
  const english = shape('en');

  it('exist for every supported language, and for nothing else', () => {
    expect(readdirSync(dir).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5)).sort()).toEqual(
      [...SUPPORTED_LANGUAGES].sort(),
    );
  });

  it.each(SUPPORTED_LANGUAGES.filter((l) => l !== 'en'))('%s has the keys and placeholders of English, with its own plural forms', (code) => {
    const table = shape(code);
    expect([...table.keys()].sort()).toEqual([...english.keys()].sort());
    const categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories.slice().sort();
    for (const [key, entry] of table) {
      expect(entry.placeholders, key).toEqual(english.get(key)!.placeholders);
      if (english.get(key)!.plurals.length > 0) expect(entry.plurals.sort(), key).toEqual(categories);
    }
    for (const [key, text] of leaves(load(code))) expect(text.trim(), key).not.toBe('');
  });
});

describe('translations at run time', () => {
  beforeAll(async () => {
    await initI18n();
  });

  it('loads a language on demand, picks plural forms and falls back to English for a missing key', async () => {
    await setLanguage('fr');
    expect(document.documentElement.lang).toBe('fr');
    expect(i18n.t('pulse.breakdownMore', { count: 1 })).toBe('+1 autre');
    expect(i18n.t('pulse.breakdownMore', { count: 4 })).toBe('+4 autres');
    i18n.addResource('en', 'translation', 'only.english', 'Only in English');
    expect(i18n.t('only.english')).toBe('Only in English');
    await setLanguage('en');
  });

  it('shows a known error code in the UI language, else the label with the server text or status', () => {
    expect(describeError(i18n, new ApiError(400, { error: 'bad', code: 'invalid_char', detail: '<' }), 'add website')).toBe(
      "A website address can't contain \u201c<\u201d.",
    );
    expect(describeError(i18n, new ApiError(500, { error: 'database is locked' }), 'load catalog')).toBe(
      'load catalog: database is locked',
    );
    expect(describeError(i18n, new ApiError(502, null), 'load catalog')).toBe('load catalog: 502');
  });
});
