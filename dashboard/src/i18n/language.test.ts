import { describe, expect, it } from 'vitest';
import { chooseLanguage, languageOfTag } from './language';

describe('language choice', () => {
  it.each([
    ['en-US', 'en'],
    ['en-GB', 'en'],
    ['de-AT', 'de'],
    ['fr-CA', 'fr'],
    ['es-419', 'es'],
    ['it', 'it'],
    ['nl-BE', 'nl'],
    ['ja-JP', 'ja'],
    ['ko-KR', 'ko'],
    ['pt', 'pt-BR'],
    ['pt-PT', 'pt-BR'],
    ['pt-BR', 'pt-BR'],
    ['zh', 'zh-CN'],
    ['zh-CN', 'zh-CN'],
    ['zh-SG', 'zh-CN'],
    ['zh-TW', 'zh-TW'],
    ['zh-HK', 'zh-TW'],
    ['zh-MO', 'zh-TW'],
    ['zh-Hant', 'zh-TW'],
    ['zh-Hant-CN', 'zh-TW'],
    ['zh-Hans-HK', 'zh-CN'],
    ['zh_TW', 'zh-TW'],
    ['sr-RS', null],
    ['', null],
  ])('%s → %s', (tag, expected) => {
    expect(languageOfTag(tag)).toBe(expected);
  });

  it('prefers a supported stored choice, then the first browser language that maps, then English', () => {
    expect(chooseLanguage('ja', ['de-DE'])).toBe('ja');
    expect(chooseLanguage('pt-br', ['de-DE'])).toBe('de'); // stored codes are exact
    expect(chooseLanguage(null, ['sr-RS', 'hr', 'fr-FR', 'de'])).toBe('fr');
    expect(chooseLanguage(null, ['sr-RS'])).toBe('en');
    expect(chooseLanguage(null, [])).toBe('en');
  });
});
