// The page: notices, the tab bar with the banner and the tour button, the
// view of the selected tab, and the welcome tour above it all.
import { flushSync } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Notices } from './components/Notices';
import { panelId, tabId, TabBar } from './components/TabBar';
import { Tour } from './components/Tour';
import { useAppState, useController } from './state/hooks';
import { REPORT_TABS, type Tab } from './state/view';
import { DebugView } from './views/DebugView';
import { AppView, CategoryView, TagView, WebsiteView } from './views/EntityViews';
import { OverviewView } from './views/OverviewView';
import { SettingsView } from './views/SettingsView';

const VIEWS: Record<Tab, () => React.JSX.Element> = {
  overview: OverviewView,
  byCategory: CategoryView,
  byTag: TagView,
  byApp: AppView,
  byWebsite: WebsiteView,
  settings: SettingsView,
  debug: DebugView,
};

type TransitionDocument = Document & { startViewTransition?: (update: () => void) => unknown };

/** Switches tabs, sliding the view in the direction of travel where the browser can. */
function useTabSwitch(tabs: readonly Tab[]) {
  const controller = useController();
  const current = useAppState((s) => s.view.tab);
  return (tab: Tab) => {
    const doc = document as TransitionDocument;
    const calm = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
    if (!doc.startViewTransition || calm || tab === current) {
      controller.setTab(tab);
      return;
    }
    doc.documentElement.dataset.travel = tabs.indexOf(tab) > tabs.indexOf(current) ? 'forward' : 'back';
    doc.startViewTransition(() => flushSync(() => controller.setTab(tab)));
  };
}

export function App() {
  const { t } = useTranslation();
  const controller = useController();
  const tab = useAppState((s) => s.view.tab);
  const debug = useAppState((s) => s.settings?.debug ?? false);
  const tourOpen = useAppState((s) => s.tour.open);
  const tabs: Tab[] = [...REPORT_TABS, 'settings', ...(debug || tab === 'debug' ? (['debug'] as const) : [])];
  const switchTab = useTabSwitch(tabs);
  const View = VIEWS[tab];

  return (
    <div className="app">
      <Notices />
      <header className="topbar">
        <TabBar
          items={tabs.map((id) => ({ id, label: t(`tabs.${id}`) }))}
          selected={tab}
          onSelect={switchTab}
          label={t('tabs.ariaLabel')}
          idPrefix="main"
          className="tabs"
          tourTarget="tabs"
        />
        <div className="brand">
          <img className="banner" src="/banner.png" alt={t('common.appBanner')} width={132} height={32} />
          <button
            type="button"
            className="icon-button help-button"
            aria-label={t('onboarding.helpAria')}
            aria-expanded={tourOpen}
            data-tour="help"
            onClick={() => (tourOpen ? controller.closeTour() : controller.openTour())}
          >
            ?
          </button>
        </div>
      </header>
      <main className="panel" role="tabpanel" id={panelId('main', tab)} aria-labelledby={tabId('main', tab)}>
        <View />
      </main>
      <Tour />
    </div>
  );
}
