// Which of the product's languages the page speaks.

export const SUPPORTED_LANGUAGES = ['en', 'es', 'fr', 'de', 'it', 'nl', 'pt-BR', 'ja', 'ko', 'zh-CN', 'zh-TW'] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];

const PREFIXES: readonly [string, Language][] = [
  ['en', 'en'], ['es', 'es'], ['fr', 'fr'], ['de', 'de'], ['it', 'it'],
  ['ja', 'ja'], ['ko', 'ko'], ['nl', 'nl'], ['pt', 'pt-BR'],
];

export function isSupportedLanguage(code: string | null | undefined): code is Language {
  return (SUPPORTED_LANGUAGES as readonly string[]).includes(code ?? '');
}

/** Maps a browser language tag (en-GB, pt-PT, zh-Hant-HK, ...) to a supported language, or null. */
export function languageOfTag(tag: string): Language | null {
  const lower = tag.trim().toLowerCase().replaceAll('_', '-');
  if (lower.startsWith('zh')) {
    // The script subtag decides before the region: zh-Hans-HK is simplified Chinese.
    const parts = lower.split('-');
    if (parts.includes('hant')) return 'zh-TW';
    if (parts.includes('hans')) return 'zh-CN';
    return parts.some((p) => p === 'tw' || p === 'hk' || p === 'mo') ? 'zh-TW' : 'zh-CN';
  }
  for (const [prefix, language] of PREFIXES) if (lower.startsWith(prefix)) return language;
  return null;
}

/** The stored choice when it is supported, else the first browser language that maps, else English. */
export function chooseLanguage(stored: string | null, browserTags: readonly string[]): Language {
  if (isSupportedLanguage(stored)) return stored;
  for (const tag of browserTags) {
    const language = languageOfTag(tag);
    if (language) return language;
  }
  return 'en';
}
