// Addresses the dashboard links to.

/** Where the Kelvo browser extension is offered. */
export const EXTENSION_URL = 'https://quillmoor.app/extension';

/** The system page where the address-bar permission is granted. */
export const PERMISSION_SETTINGS_URL = 'ms-settings:privacy';

/** Only plain web addresses from outside (release notes) become links. */
export function isWebLink(url: string | undefined): url is string {
  if (!url) return false;
  try {
    const protocol = new URL(url).protocol;
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}
