// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { invertKeys, loadHidden, saveHidden, showOrHideAll, soloKey, toggleKey } from './filters';

const keys = ['work', 'fun', '__untagged__'];

describe('chart filters', () => {
  beforeEach(() => localStorage.clear());

  it('hides everything with the toolbar button, and the same button then shows everything again', () => {
    const hidden = showOrHideAll([], keys);
    expect(hidden).toEqual(keys);
    expect(showOrHideAll(hidden, keys)).toEqual([]);
    expect(showOrHideAll(['fun'], keys)).toEqual([]);
  });

  it('inverts, toggles and solos', () => {
    expect(invertKeys(['fun'], keys)).toEqual(['work', '__untagged__']);
    expect(toggleKey(['fun'], 'fun')).toEqual([]);
    expect(toggleKey([], 'fun')).toEqual(['fun']);
    const solo = soloKey([], keys, 'fun');
    expect(solo).toEqual(['work', '__untagged__']);
    expect(soloKey(solo, keys, 'fun')).toEqual([]);
    expect(soloKey(solo, keys, 'work')).toEqual(['fun', '__untagged__']);
  });

  it('keeps hidden keys in local storage and removes the entry when nothing is hidden', () => {
    saveHidden('tags', ['fun']);
    expect(localStorage.getItem('kelvo.chart.hidden.tags')).toBe('["fun"]');
    expect(loadHidden('tags')).toEqual(['fun']);
    saveHidden('tags', []);
    expect(localStorage.getItem('kelvo.chart.hidden.tags')).toBeNull();
    localStorage.setItem('kelvo.chart.hidden.apps', '{broken');
    expect(loadHidden('apps')).toEqual([]);
  });
});
