// Which view is on screen, and how it survives a reload (the URL hash).
import { clampAnchor, GRANULARITIES, type DateSpan, type Granularity } from '../lib/range';
import type { ServerTab } from '../api/types';

export const REPORT_TABS = ['overview', 'byCategory', 'byTag', 'byApp', 'byWebsite'] as const;
export type ReportTab = (typeof REPORT_TABS)[number];
export type Tab = ReportTab | 'settings' | 'debug';
export const SETTINGS_TABS = ['general', 'goals', 'apps', 'websites', 'backup'] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export interface View {
  tab: Tab;
  granularity: Granularity;
  anchor: string;
}

const SERVER_TABS: Record<ReportTab, ServerTab> = {
  overview: 'overview',
  byCategory: 'categories',
  byTag: 'tags',
  byApp: 'apps',
  byWebsite: 'websites',
};

export function isReportTab(tab: Tab): tab is ReportTab {
  return (REPORT_TABS as readonly string[]).includes(tab);
}

/** The tab name the dashboard endpoint knows, or null for views that do not poll it. */
export function serverTab(tab: Tab): ServerTab | null {
  return isReportTab(tab) ? SERVER_TABS[tab] : null;
}

const TABS: readonly Tab[] = [...REPORT_TABS, 'settings', 'debug'];

/** Reads "#tab=byApp&range=weekly&date=2026-12-16"; missing or unknown parts take the defaults. */
export function viewFromHash(hash: string, span: DateSpan): View {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  const tab = params.get('tab') ?? '';
  const range = params.get('range') ?? '';
  return {
    tab: (TABS as readonly string[]).includes(tab) ? (tab as Tab) : 'overview',
    granularity: (GRANULARITIES as readonly string[]).includes(range) ? (range as Granularity) : 'daily',
    anchor: clampAnchor(params.get('date') ?? '', span),
  };
}

export function hashOf(view: View): string {
  return `#${new URLSearchParams({ tab: view.tab, range: view.granularity, date: view.anchor })}`;
}
