// Start-up: language, the first dashboard answer (waited for at most 500 ms),
// first render, then the settings, the goal list and the health report.
import { createElement, StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createApi } from './api/client';
import { describeError } from './api/describe';
import type { Settings } from './api/types';
import { App } from './App';
import { currentLanguage, i18n, initI18n, setLanguage } from './i18n';
import { chooseLanguage, isSupportedLanguage } from './i18n/language';
import { todayLocal } from './lib/range';
import { readItem, removeItem, StorageKeys, writeItem } from './lib/storage';
import { Controller, spanOf } from './state/controller';
import { ControllerContext } from './state/hooks';
import { viewFromHash } from './state/view';

/** The first answer is waited for this long before the page renders without it. */
const FIRST_ANSWER_WAIT_MS = 500;

const browserLanguages = () => (navigator.languages?.length ? navigator.languages : [navigator.language]);

/** Follows the language chosen in the tracker's settings, or returns to the browser's. */
async function followServerLanguage(settings: Settings): Promise<void> {
  if (isSupportedLanguage(settings.language)) {
    if (settings.language === currentLanguage()) return;
    writeItem(StorageKeys.language, settings.language);
    await setLanguage(settings.language);
  } else if (settings.language === '' && readItem(StorageKeys.language) !== null) {
    removeItem(StorageKeys.language);
    await setLanguage(chooseLanguage(null, browserLanguages()));
  }
}

export async function boot(root: HTMLElement): Promise<void> {
  await initI18n();
  // Until the catalog tells how far back the data goes, any past date in the address is kept.
  const view = viewFromHash(window.location.hash, { min: '0001-01-01', max: todayLocal() });
  const controller = new Controller(
    createApi(),
    {
      now: () => Date.now(),
      visible: () => document.visibilityState === 'visible',
      remember: (hash) => window.history.replaceState(null, '', hash),
    },
    (err, label) => describeError(i18n, err, label),
    view,
  );

  const languageReady = setLanguage(chooseLanguage(readItem(StorageKeys.language), browserLanguages()));
  const firstAnswer = controller.refreshDashboard();
  void controller.refreshCatalog();
  await Promise.all([
    languageReady,
    Promise.race([firstAnswer, new Promise((resolve) => setTimeout(resolve, FIRST_ANSWER_WAIT_MS))]),
  ]);

  createRoot(root).render(
    createElement(StrictMode, null, createElement(ControllerContext.Provider, { value: controller }, createElement(App))),
  );
  controller.start();
  window.addEventListener('hashchange', () =>
    controller.showView(viewFromHash(window.location.hash, spanOf(controller.state))),
  );

  const settings = await controller.loadSettings();
  if (settings) {
    await followServerLanguage(settings);
    if (!settings.debug && controller.state.view.tab === 'debug') controller.setTab('overview');
  }
  await controller.prefetch();
}
