// Settings and its sections. General holds the appearance; the editors of
// the other sections arrive in a coming version.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { panelId, tabId, TabBar } from '../components/TabBar';
import { WebsiteNotice } from '../components/WebsiteNotice';
import { applyTheme, storedTheme, THEME_CHOICES, type ThemeChoice } from '../lib/theme';
import { useAppState, useController } from '../state/hooks';
import { SETTINGS_TABS, type SettingsTab } from '../state/view';

const THEME_KEYS: Record<ThemeChoice, string> = {
  system: 'settings.themeSystem',
  light: 'settings.themeLight',
  dark: 'settings.themeDark',
};

function AppearanceRow() {
  const { t } = useTranslation();
  const [theme, setTheme] = useState(storedTheme);
  const choose = (choice: ThemeChoice) => {
    applyTheme(choice);
    setTheme(choice);
  };
  return (
    <div className="settings-row">
      <div>
        <h3 id="appearance-title" className="settings-label">
          {t('settings.appearance')}
        </h3>
        <p className="muted small">{t('settings.appearanceHint')}</p>
      </div>
      <div className="segmented" role="radiogroup" aria-labelledby="appearance-title">
        {THEME_CHOICES.map((choice) => (
          <button key={choice} type="button" role="radio" aria-checked={theme === choice} onClick={() => choose(choice)}>
            {t(THEME_KEYS[choice])}
          </button>
        ))}
      </div>
    </div>
  );
}

function Placeholder() {
  const { t } = useTranslation();
  return <p className="empty">{t('settings.placeholder')}</p>;
}

const SECTIONS: Record<SettingsTab, () => React.JSX.Element> = {
  general: AppearanceRow,
  goals: Placeholder,
  apps: Placeholder,
  websites: () => (
    <>
      <WebsiteNotice />
      <Placeholder />
    </>
  ),
  backup: Placeholder,
};

export function SettingsView() {
  const { t } = useTranslation();
  const controller = useController();
  const selected = useAppState((s) => s.settingsTab);
  const Section = SECTIONS[selected];
  return (
    <div className="settings-view">
      <TabBar
        items={SETTINGS_TABS.map((id) => ({ id, label: t(`settingsTabs.${id}`), tourTarget: `settings-${id}` }))}
        selected={selected}
        onSelect={(id) => controller.setSettingsTab(id)}
        label={t('settingsTabs.ariaLabel')}
        idPrefix="settings"
        className="subtabs"
        tourTarget="settings"
      />
      <section
        className="card settings-card"
        role="tabpanel"
        id={panelId('settings', selected)}
        aria-labelledby={tabId('settings', selected)}
      >
        <Section />
      </section>
    </div>
  );
}
