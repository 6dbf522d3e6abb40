// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { App } from '../App';
import type { Api } from '../api/client';
import { initI18n } from '../i18n';
import { Controller } from '../state/controller';
import { ControllerContext } from '../state/hooks';
import { EntityList } from './EntityList';
import { TabBar } from './TabBar';
import { placeBubble } from './Tour';

beforeAll(async () => {
  await initI18n();
});
afterEach(cleanup);

const rows = [
  { key: 'work', label: 'Work', seconds: 3600, color: '#2563eb' },
  { key: 'fun', label: 'Fun', seconds: 1200, color: '#ec4899' },
];

function List() {
  const [hidden, setHidden] = useState<string[]>([]);
  return (
    <EntityList rows={rows} keys={rows.map((r) => r.key)} hidden={hidden} onHiddenChange={setHidden} noun="tags" stale={false} emptyText="none" />
  );
}

describe('EntityList', () => {
  it('hides every entry with the toolbar button, and the same button shows them again', () => {
    render(<List />);
    fireEvent.click(screen.getByRole('button', { name: 'Hide all tags from the chart' }));
    expect(screen.getAllByRole('button', { pressed: false })).toHaveLength(2);
    expect(screen.getAllByText('—')).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Show all tags in the chart' }));
    expect(screen.getAllByRole('button', { pressed: true })).toHaveLength(2);
  });

  it('gives shares of the visible total and a total row of the visible entries', () => {
    render(<List />);
    expect(screen.getByText('75%')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Hide Fun from the chart' }));
    expect(screen.getByText('100%')).toBeTruthy();
    const total = screen.getByText('Total').parentElement!;
    expect(within(total).getByText('1h 0m')).toBeTruthy();
  });
});

describe('TabBar', () => {
  it('moves between tabs with the arrow keys, Home and End', () => {
    const onSelect = vi.fn();
    const items = [
      { id: 'a', label: 'A' },
      { id: 'b', label: 'B' },
      { id: 'c', label: 'C' },
    ];
    render(<TabBar items={items} selected="a" onSelect={onSelect} label="Views" idPrefix="t" />);
    const list = screen.getByRole('tablist', { name: 'Views' });
    fireEvent.keyDown(list, { key: 'ArrowLeft' });
    fireEvent.keyDown(list, { key: 'ArrowRight' });
    fireEvent.keyDown(list, { key: 'End' });
    fireEvent.keyDown(list, { key: 'Home' });
    expect(onSelect.mock.calls.map((c) => c[0])).toEqual(['c', 'b', 'c', 'a']);
    expect(screen.getByRole('tab', { selected: true }).textContent).toBe('A');
  });
});

describe('tour bubble placement', () => {
  const view = { width: 1000, height: 800 };
  const bubble = { width: 300, height: 200 };

  it('goes below its target, else above, right or left, always 12 px inside the window', () => {
    expect(placeBubble({ top: 100, left: 400, width: 200, height: 40 }, bubble, view)).toEqual({ top: 152, left: 350 });
    expect(placeBubble({ top: 600, left: 0, width: 100, height: 100 }, bubble, view)).toEqual({ top: 388, left: 12 });
    expect(placeBubble({ top: 250, left: 20, width: 100, height: 400 }, bubble, view)).toEqual({ top: 38, left: 12 });
    expect(placeBubble({ top: 150, left: 20, width: 100, height: 500 }, bubble, view)).toEqual({ top: 300, left: 132 });
    expect(placeBubble({ top: 150, left: 650, width: 340, height: 500 }, bubble, view)).toEqual({ top: 300, left: 338 });
    expect(placeBubble(null, bubble, view)).toEqual({ top: 300, left: 350 });
  });
});

describe('App', () => {
  it('renders the overview with keyboard-reachable columns, and hides Debug until the settings ask for it', async () => {
    const answers: Record<string, unknown> = {
      '/api/dashboard': {
        buckets: [{ bucket: 9, productive: 1800, neutral: 600, distracting: 0, personal: 0 }],
        entity_category_buckets: [],
        goals: [],
        extension_seen_at: null,
      },
    };
    const api: Api = {
      get: async <T,>(path: string) => answers[path] as T,
      send: async () => {},
    };
    localStorage.setItem('kelvo.onboarding.seen', '1');
    const controller = new Controller(api, { now: () => Date.now(), visible: () => true, remember: () => {} }, String, {
      tab: 'overview',
      granularity: 'daily',
      anchor: '2026-12-16',
    });
    await controller.refreshDashboard();
    render(
      <ControllerContext.Provider value={controller}>
        <App />
      </ControllerContext.Provider>,
    );
    expect(screen.getByRole('img', { name: '09:00: 40m' }).tabIndex).toBe(0);
    expect(screen.getByText('88')).toBeTruthy(); // (1800 + 600 / 2) / 2400, rounded
    expect(screen.queryByRole('tab', { name: 'Debug' })).toBeNull();
    act(() => controller.store.set({ settings: { debug: true } as never }));
    expect(screen.getByRole('tab', { name: 'Debug' })).toBeTruthy();
  });
});
