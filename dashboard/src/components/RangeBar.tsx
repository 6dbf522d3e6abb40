// The top of every report view: granularity, the date of the period, the
// period's title and the export menu.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { monthNames, rangeTitle } from '../lib/labels';
import { formatDate, GRANULARITIES, stepAnchor, yearsOf, type Granularity } from '../lib/range';
import { rangeOf, spanOf } from '../state/controller';
import { useAppState, useController } from '../state/hooks';
import { ExportMenu } from './ExportMenu';
import { ChevronLeft, ChevronRight } from './icons';

export function RangeBar() {
  const { t, i18n } = useTranslation();
  const controller = useController();
  const view = useAppState((s) => s.view);
  const catalog = useAppState((s) => s.catalog);
  const today = useAppState((s) => s.today);
  const span = useMemo(() => spanOf({ catalog, today }), [catalog, today]);
  const range = useMemo(() => rangeOf(view), [view]);
  const lang = i18n.language;
  const title = rangeTitle(range, lang, (parts) => t('datetime.rangeLabel.weekJoin', parts));
  const previous = stepAnchor(range, -1, span);
  const next = stepAnchor(range, 1, span);
  const choose = (granularity: Granularity, anchor: string) => controller.setRange(granularity, anchor);

  return (
    <div className="range-bar" data-tour="range">
      <div className="segmented" role="group" aria-label={t('granularity.ariaLabel')}>
        {GRANULARITIES.map((g) => (
          <button key={g} type="button" aria-pressed={g === view.granularity} onClick={() => choose(g, view.anchor)}>
            {t(`granularity.${g}`)}
          </button>
        ))}
      </div>
      <div className="range-picker">
        <button
          type="button"
          className="icon-button"
          aria-label={t('datePicker.previous')}
          disabled={!previous}
          onClick={() => previous && choose(view.granularity, previous)}
        >
          <ChevronLeft />
        </button>
        <DateControl granularity={view.granularity} anchor={view.anchor} min={span.min} max={span.max} lang={lang} />
        <button
          type="button"
          className="icon-button"
          aria-label={t('datePicker.next')}
          disabled={!next}
          onClick={() => next && choose(view.granularity, next)}
        >
          <ChevronRight />
        </button>
      </div>
      <h2 className="range-title" aria-live="polite">
        {title}
      </h2>
      <ExportMenu />
    </div>
  );
}

interface DateControlProps {
  granularity: Granularity;
  anchor: string;
  min: string;
  max: string;
  lang: string;
}

/** A date field for days and weeks, month and year lists for months, a year list for years. */
function DateControl({ granularity, anchor, min, max, lang }: DateControlProps) {
  const { t } = useTranslation();
  const controller = useController();
  const year = Number(anchor.slice(0, 4));
  const month = Number(anchor.slice(5, 7));
  const years = yearsOf({ min, max });
  const pick = (anchor: string) => controller.setRange(granularity, anchor);
  const firstOfMonth = (y: number, m: number) => formatDate({ year: y, month: m, day: 1 });

  const yearSelect = (onYear: (y: number) => void) => (
    <label className="field-inline">
      <span className="visually-hidden">{t('datePicker.year')}</span>
      <select value={year} onChange={(e) => onYear(Number(e.target.value))}>
        {years.map((y) => (
          <option key={y} value={y}>
            {y}
          </option>
        ))}
      </select>
    </label>
  );

  if (granularity === 'daily' || granularity === 'weekly') {
    return (
      <label className="field-inline">
        <span className="visually-hidden">{t(granularity === 'daily' ? 'datePicker.date' : 'datePicker.weekOf')}</span>
        <input type="date" value={anchor} min={min} max={max} required onChange={(e) => e.target.value && pick(e.target.value)} />
      </label>
    );
  }
  if (granularity === 'monthly') {
    const names = monthNames(lang);
    const minMonth = min.slice(0, 7);
    const maxMonth = max.slice(0, 7);
    return (
      <span className="field-group">
        <label className="field-inline">
          <span className="visually-hidden">{t('datePicker.month')}</span>
          <select value={month} onChange={(e) => pick(firstOfMonth(year, Number(e.target.value)))}>
            {names.map((name, i) => {
              const value = firstOfMonth(year, i + 1).slice(0, 7);
              return (
                <option key={name} value={i + 1} disabled={value < minMonth || value > maxMonth}>
                  {name}
                </option>
              );
            })}
          </select>
        </label>
        {yearSelect((y) => pick(firstOfMonth(y, month)))}
      </span>
    );
  }
  return yearSelect((y) => pick(firstOfMonth(y, 1)));
}
