// The notice that website time needs the browser extension or native
// address-bar reading (By Website and Settings → Websites).
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { EXTENSION_URL, PERMISSION_SETTINGS_URL } from '../lib/links';
import { websiteNoticeKind } from '../lib/websiteNotice';
import { useAppState, useController, useNow, useVisiblePolling } from '../state/hooks';
import { Globe } from './icons';

/** While the permission is missing, the catalog is asked this often whether it was granted. */
const BLOCKED_POLL_MS = 3000;

export function WebsiteNotice() {
  const { t } = useTranslation();
  const controller = useController();
  const catalog = useAppState((s) => s.catalog);
  const extensionSeenAt = useAppState((s) => s.extensionSeenAt);
  const now = useNow(60_000);
  const kind = websiteNoticeKind(catalog, extensionSeenAt, Math.floor(now / 1000));
  const poll = useCallback(() => void controller.pollCatalog(), [controller]);
  useVisiblePolling(poll, BLOCKED_POLL_MS, kind === 'permission');

  if (kind === 'hidden') return null;
  return (
    <div className="notice notice-info website-notice" role="status">
      <Globe />
      <p className="notice-text">
        {t(kind === 'permission' ? 'websiteBanner.permissionText' : kind === 'nativeOff' ? 'websiteBanner.textNativeOff' : 'websiteBanner.text')}
      </p>
      {kind === 'permission' ? (
        <>
          <button type="button" className="button button-primary" onClick={() => void controller.grantNativeBrowserPermission()}>
            {t('websiteBanner.grant')}
          </button>
          <a className="button" href={PERMISSION_SETTINGS_URL}>
            {t('websiteBanner.openSystemSettings')}
          </a>
        </>
      ) : (
        <a className="button button-primary" href={EXTENSION_URL} target="_blank" rel="noreferrer noopener">
          {t('websiteBanner.getExtension')}
        </a>
      )}
    </div>
  );
}
