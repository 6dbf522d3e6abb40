// The translation tables: English is built into the application script, the
// other languages are separate chunks fetched when first chosen.
import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import en from './locales/en.json';
import type { Language } from './language';

type Table = typeof en;

const chunks = import.meta.glob<Table>(['./locales/*.json', '!./locales/en.json'], { import: 'default' });

export const i18n = i18next.createInstance();

export async function initI18n(): Promise<void> {
  await i18n.use(initReactI18next).init({
    resources: { en: { translation: en } },
    lng: 'en',
    fallbackLng: 'en',
    supportedLngs: false,
    interpolation: { escapeValue: false },
    returnNull: false,
  });
}

async function ensureLoaded(language: Language): Promise<boolean> {
  if (i18n.hasResourceBundle(language, 'translation')) return true;
  const load = chunks[`./locales/${language}.json`];
  if (!load) return false;
  try {
    i18n.addResourceBundle(language, 'translation', await load());
    return true;
  } catch (err) {
    console.warn(`translations for ${language} could not be loaded`, err);
    return false;
  }
}

/** Switches the page to a language; when its texts cannot be loaded the page keeps its current texts. */
export async function setLanguage(language: Language): Promise<void> {
  if (!(await ensureLoaded(language))) return;
  await i18n.changeLanguage(language);
  document.documentElement.lang = language;
}

export function currentLanguage(): Language {
  return (i18n.language || 'en') as Language;
}
