// Whether the website notice shows, and which of its texts.
import type { Catalog } from '../api/types';

/** An extension seen within this many seconds counts as installed. */
export const EXTENSION_RECENT_SECONDS = 259_200;

export type WebsiteNoticeKind = 'hidden' | 'permission' | 'nativeOff' | 'extension';

export function websiteNoticeKind(
  catalog: Pick<Catalog, 'native_browser_active' | 'native_browser_blocked' | 'native_browser_supported'> | null,
  extensionSeenAt: number | null,
  nowSeconds: number,
): WebsiteNoticeKind {
  if (!catalog) return 'hidden';
  if (extensionSeenAt !== null && nowSeconds - extensionSeenAt <= EXTENSION_RECENT_SECONDS) return 'hidden';
  if (catalog.native_browser_active) return 'hidden';
  if (catalog.native_browser_blocked) return 'permission';
  return catalog.native_browser_supported ? 'nativeOff' : 'extension';
}
