// By Category, By Tag, By App and By Website.
import { useTranslation } from 'react-i18next';
import { WebsiteNotice } from '../components/WebsiteNotice';
import { useAppState } from '../state/hooks';
import { appModel, categoryModel, tagModel, UNTAGGED_KEY, websiteModel } from './reportModels';
import { ReportView } from './ReportView';

export function CategoryView() {
  const { t } = useTranslation();
  return (
    <ReportView
      build={categoryModel}
      noun="categories"
      emptyText={t('empty.noActivity')}
      childEmptyText={t('empty.noEntitiesForCategory')}
    />
  );
}

export function TagView() {
  const { t } = useTranslation();
  return (
    <ReportView
      build={tagModel}
      noun="tags"
      emptyText={t('empty.noActivity')}
      childEmptyText={t('empty.noAppsForTag')}
      colorLabel={(row) => (row.key === UNTAGGED_KEY ? t('byTag.untaggedSegment') : t('byTag.colorAria', { tag: row.label }))}
    />
  );
}

export function AppView() {
  const { t } = useTranslation();
  const noApps = useAppState((s) => s.catalog?.apps.length === 0);
  return (
    <ReportView
      build={appModel}
      noun="apps"
      emptyText={t(noApps ? 'empty.noAppsTracked' : 'empty.noAppActivity')}
      colorLabel={(row) => t('byTag.appColorAria', { app: row.label })}
      searchable
    />
  );
}

export function WebsiteView() {
  const { t } = useTranslation();
  const noWebsites = useAppState((s) => s.catalog?.websites.length === 0);
  return (
    <ReportView
      build={websiteModel}
      noun="websites"
      emptyText={t(noWebsites ? 'empty.noWebsitesAllowlist' : 'empty.noTrackedWebsiteActivity')}
      colorLabel={(row) => t('byTag.websiteColorAria', { website: row.label })}
      banner={<WebsiteNotice />}
    />
  );
}
