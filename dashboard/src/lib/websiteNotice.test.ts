import { describe, expect, it } from 'vitest';
import { websiteNoticeKind } from './websiteNotice';

const now = 2_000_000_000;
const day = 86400;
const catalog = { native_browser_active: false, native_browser_blocked: false, native_browser_supported: true };

describe('website notice', () => {
  it('shows while no extension was seen for three days and native reading is off', () => {
    expect(websiteNoticeKind(catalog, now - 4 * day, now)).toBe('nativeOff');
    expect(websiteNoticeKind(catalog, null, now)).toBe('nativeOff');
    expect(websiteNoticeKind(catalog, now - 2 * day, now)).toBe('hidden');
    expect(websiteNoticeKind(catalog, now - 3 * day, now)).toBe('hidden');
  });

  it('hides while native reading is active and asks for the permission while it is blocked', () => {
    expect(websiteNoticeKind({ ...catalog, native_browser_active: true }, null, now)).toBe('hidden');
    expect(websiteNoticeKind({ ...catalog, native_browser_blocked: true }, null, now)).toBe('permission');
  });

  it('offers only the extension where native reading does not exist', () => {
    expect(websiteNoticeKind({ ...catalog, native_browser_supported: false }, null, now)).toBe('extension');
  });
});
