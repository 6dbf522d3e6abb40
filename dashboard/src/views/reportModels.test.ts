import { describe, expect, it } from 'vitest';
import type { Catalog } from '../api/types';
import { PALETTE, UNTAGGED_COLOR } from '../lib/colors';
import type { DashboardData } from '../state/controller';
import { appModel, categoryModel, tagModel, UNTAGGED_KEY, websiteModel, type ModelInput } from './reportModels';

const texts = { untagged: 'Untagged', category: (c: string) => c.toUpperCase() };

const catalog: Catalog = {
  apps: [
    { name: 'editor', category: 'productive', tag: 'Work', title: 'Code Editor', color: '', has_icon: true, is_browser: false, lifetime_seconds: 0, recent_seconds: 0 },
    { name: 'browser', category: 'neutral', tag: '', title: '', color: '#123456', has_icon: false, is_browser: true, lifetime_seconds: 0, recent_seconds: 0 },
  ],
  websites: [{ host: 'docs.example.com', category: 'productive', tag: 'Work', title: 'Docs', color: '' }],
  tag_colors: { Fun: '#ff0000' },
  extension_seen_at: null,
  native_browser_sampling: false,
  native_browser_active: false,
  native_browser_blocked: false,
  native_browser_supported: true,
  setup_issues: [],
  data_from: null,
};

const input = (data: DashboardData): ModelInput => ({ data, catalog, bucket: 'hour', columns: 24, texts });

describe('report models', () => {
  it('By Tag: sorts tags by time (ties by name), gives untagged time its grey and others their own colour or palette slot', () => {
    const model = tagModel(
      input({
        tag_summary: [
          { tag: 'Work', seconds: 300 },
          { tag: '', seconds: 500 },
          { tag: 'Fun', seconds: 100 },
          { tag: 'Art', seconds: 300 },
          { tag: 'Gone', seconds: 0 },
        ],
        tag_apps: [
          { tag: 'Work', app: 'editor', title: 'Stale title', kind: 'app', seconds: 200 },
          { tag: 'Work', app: 'docs.example.com', title: 'Docs', kind: 'website', seconds: 100 },
        ],
        tag_buckets: [{ bucket: 9, tag: '', seconds: 500 }],
      }),
    );
    expect(model.rows.map((r) => [r.key, r.label, r.color])).toEqual([
      [UNTAGGED_KEY, 'Untagged', UNTAGGED_COLOR],
      ['Art', 'Art', PALETTE[1]],
      ['Work', 'Work', PALETTE[2]],
      ['Fun', 'Fun', '#ff0000'],
    ]);
    expect(model.chartRows).toEqual([{ bucket: 9, key: UNTAGGED_KEY, seconds: 500 }]);
    const work = model.rows.find((r) => r.key === 'Work')!;
    expect(work.children?.map((c) => [c.label, c.share, c.hasIcon])).toEqual([
      ['Code Editor', 200 / 300, true],
      ['Docs', 100 / 300, false],
    ]);
  });

  it('By Category: totals from the buckets, entities inside each category, contributors per column', () => {
    const model = categoryModel(
      input({
        buckets: [
          { bucket: 9, productive: 600, neutral: 120, distracting: 0, personal: 0 },
          { bucket: 10, productive: 300, neutral: 0, distracting: 0, personal: 0 },
        ],
        entity_category_buckets: [
          { bucket: 9, kind: 'app', name: 'editor', category: 'productive', seconds: 450 },
          { bucket: 9, kind: 'website', name: 'docs.example.com', category: 'productive', seconds: 150 },
          { bucket: 10, kind: 'app', name: 'editor', category: 'productive', seconds: 300 },
          { bucket: 9, kind: 'app', name: 'browser', category: 'neutral', seconds: 120 },
        ],
      }),
    );
    expect(model.rows.map((r) => [r.key, r.seconds, r.color])).toEqual([
      ['productive', 900, '#22c55e'],
      ['neutral', 120, '#64748b'],
    ]);
    expect(model.rows[0].children?.map((c) => [c.label, c.seconds])).toEqual([
      ['Code Editor', 750],
      ['Docs', 150],
    ]);
    expect(model.rows[1].children?.[0].label).toBe('browser');
    const tooltip = model.segmentBreakdown!(9, 'productive');
    expect(tooltip.top.map((c) => [c.name, c.share])).toEqual([
      ['Code Editor', 0.75],
      ['Docs', 0.25],
    ]);
  });

  it('By App and By Website: catalog titles and colours win, and a title shows its host beside it', () => {
    const apps = appModel(
      input({
        summary: [
          { app: 'browser', category: 'neutral', tag: '', title: '', color: '', seconds: 50 },
          { app: 'editor', category: 'productive', tag: 'Work', title: 'Old', color: '#000000', seconds: 90 },
        ],
      }),
    );
    expect(apps.rows.map((r) => [r.label, r.color, r.hasIcon])).toEqual([
      ['Code Editor', '#000000', true],
      ['browser', '#123456', false],
    ]);
    const sites = websiteModel(
      input({
        website_summary: [
          { host: 'docs.example.com', category: 'productive', tag: 'Work', title: '', color: '', seconds: 40 },
          { host: 'news.example.org', category: 'distracting', tag: '', title: '', color: '', seconds: 60 },
        ],
      }),
    );
    expect(sites.rows.map((r) => [r.label, r.detail])).toEqual([
      ['news.example.org', undefined],
      ['Docs', 'docs.example.com'],
    ]);
  });
});
