// The notices above the tabs, in their fixed order: the tracker not running or
// an error, setup issues, then an available update.
import { useTranslation } from 'react-i18next';
import { isWebLink } from '../lib/links';
import { useAppState, useController } from '../state/hooks';
import { Alert, Close, Info, Sparkle } from './icons';

export function Notices() {
  const { t } = useTranslation();
  const controller = useController();
  const notRunning = useAppState((s) => s.notRunning);
  const error = useAppState((s) => s.error);
  const platform = useAppState((s) => s.settings?.platform);
  const issues = useAppState((s) => s.catalog?.setup_issues);
  const hiddenIssues = useAppState((s) => s.hiddenIssues);
  const update = useAppState((s) => s.catalog?.update);
  const updateDismissed = useAppState((s) => s.updateDismissed);

  const showRecovered = issues?.includes('database_recovered') && !hiddenIssues.includes('database_recovered');
  const showUpdate = update && update.version !== updateDismissed;

  return (
    <div className="notices">
      {notRunning ? (
        <div className="notice notice-danger" role="alert">
          <Alert />
          <div className="notice-text">
            <strong>{t('common.daemonNotRunning')}</strong>
            <p>{t(platform === 'windows' ? 'notRunning.windows' : 'notRunning.any')}</p>
          </div>
        </div>
      ) : (
        error && (
          <div className="notice notice-danger" role="alert">
            <Alert />
            <p className="notice-text">{t('common.errorPrefix', { message: error.message })}</p>
            <button type="button" className="icon-button" aria-label={t('common.dismiss')} onClick={() => controller.dismissError()}>
              <Close />
            </button>
          </div>
        )
      )}
      {showRecovered && (
        <div className="notice notice-warning" role="status">
          <Info />
          <div className="notice-text">
            <strong>{t('setup.databaseRecovered.title')}</strong>
            <p>{t('setup.databaseRecovered.body')}</p>
          </div>
          <button type="button" className="button" onClick={() => void controller.hideDatabaseRecovered()}>
            {t('setup.hide')}
          </button>
        </div>
      )}
      {showUpdate && (
        <div className="notice notice-info" role="status">
          <Sparkle />
          <p className="notice-text">{t('update.available', { version: update.version })}</p>
          {isWebLink(update.url) && (
            <a className="button button-primary" href={update.url} target="_blank" rel="noreferrer noopener">
              {t('update.download')}
            </a>
          )}
          <button type="button" className="button" onClick={() => controller.dismissUpdate(update.version)}>
            {t('setup.hide')}
          </button>
        </div>
      )}
    </div>
  );
}
