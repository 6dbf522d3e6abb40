// Total active time and the productivity score of the range.
import { useTranslation } from 'react-i18next';
import { Gauge } from '../charts/Gauge';
import { CATEGORY_COLORS, REPORTED_CATEGORIES, type CategorySeconds } from '../lib/categories';
import { formatDuration } from '../lib/duration';
import { activeSeconds, productivityScore } from '../lib/productivity';

interface Props {
  seconds: CategorySeconds;
  stale: boolean;
}

const capitalized = (c: string) => `${c.charAt(0).toUpperCase()}${c.slice(1)}`;

export function PulseCard({ seconds, stale }: Props) {
  const { t, i18n } = useTranslation();
  const active = activeSeconds(seconds);
  const score = productivityScore(seconds);
  const percent = new Intl.NumberFormat(i18n.language, { maximumFractionDigits: 0 });
  const name = (c: string) => t(`categories.${c}`);

  return (
    <section className={`card pulse${stale ? ' is-stale' : ''}`} aria-labelledby="pulse-title">
      <h3 id="pulse-title" className="card-title">
        {t('pulse.totalTitle')}
      </h3>
      <div className="pulse-total">
        <span className="muted">{t('pulse.activeTimeLabel')}</span>
        <strong>{formatDuration(active)}</strong>
      </div>
      <div className="gauge-wrap">
        <Gauge score={score} seconds={seconds} />
        <div className="gauge-readout">
          <strong>{score === null ? t('pulse.scoreNotAvailable') : Math.round(score)}</strong>
          {score !== null && <span className="muted">{t('pulse.scoreOutOf')}</span>}
          <span className="gauge-label">{t('pulse.productivityLabel')}</span>
        </div>
      </div>
      <ul className="category-parts">
        {REPORTED_CATEGORIES.map((c) => {
          const share = active > 0 ? (seconds[c] / active) * 100 : 0;
          return (
            <li key={c} aria-label={t('pulse.categoryParts', { category: t(`categories.${capitalized(c)}`), time: formatDuration(seconds[c]), percent: percent.format(share) })}>
              <span className="swatch" style={{ background: CATEGORY_COLORS[c] }} aria-hidden="true" />
              <span className="part-name" aria-hidden="true">{t(`categories.${capitalized(c)}`)}</span>
              <span className="part-time" aria-hidden="true">{formatDuration(seconds[c])}</span>
              <span className="part-share muted" aria-hidden="true">{percent.format(share)}%</span>
            </li>
          );
        })}
      </ul>
      <details className="formula">
        <summary>{t('pulse.formulaTitle')}</summary>
        <p className="formula-text">
          {t('pulse.formula', { productive: name('productive'), neutral: name('neutral'), distracting: name('distracting') })}
        </p>
        <p className="muted">{t('pulse.formulaNote')}</p>
        {score === null && <p className="muted">{t('pulse.formulaUnavailable')}</p>}
      </details>
    </section>
  );
}
