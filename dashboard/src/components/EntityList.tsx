// The list under a report chart: each entity with its time, its share of the
// visible total, a bar, a show/hide toggle for the chart and, for categories
// and tags, the apps and websites inside.
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDuration } from '../lib/duration';
import { invertKeys, showOrHideAll, toggleKey } from '../lib/filters';
import type { EntityRow } from '../views/reportModels';
import { EntityIcon } from './AppIcon';
import { ChevronRight, Eye, EyeOff, Invert } from './icons';

export type Noun = 'tags' | 'apps' | 'websites' | 'categories';

interface Props {
  rows: EntityRow[];
  /** Every key of the view, for "hide all" and "invert" (rows may be narrowed by a search). */
  keys: string[];
  hidden: string[];
  onHiddenChange(hidden: string[]): void;
  noun: Noun;
  /** The data on screen belongs to another range; it is shown faded until the new answer. */
  stale: boolean;
  emptyText: string;
  childEmptyText?: string;
  /** Accessible name of a row's colour swatch. */
  colorLabel?(row: EntityRow): string;
  /** Above the rows, beside the toolbar buttons (a search field). */
  toolbarStart?: ReactNode;
}

export function EntityList(props: Props) {
  const { rows, keys, hidden, onHiddenChange, noun, stale, emptyText, childEmptyText, colorLabel } = props;
  const { t, i18n } = useTranslation();
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const nounText = t(`filter.noun_${noun}`);
  const hiddenSet = new Set(hidden);
  const visibleTotal = rows.reduce((sum, r) => sum + (hiddenSet.has(r.key) ? 0 : r.seconds), 0);
  const largest = rows.reduce((max, r) => Math.max(max, r.seconds), 0);
  const anyHidden = keys.some((k) => hiddenSet.has(k));
  const percent = new Intl.NumberFormat(i18n.language, { style: 'percent', maximumFractionDigits: 1 });

  function toggleExpanded(key: string) {
    const next = new Set(expanded);
    if (!next.delete(key)) next.add(key);
    setExpanded(next);
  }

  return (
    <section className={`card list-card${stale ? ' is-stale' : ''}`} aria-label={t('list.ariaLabel', { noun: nounText })}>
      <div className="list-toolbar">
        {props.toolbarStart}
        <div className="list-toolbar-buttons">
          <button
            type="button"
            className="button button-quiet"
            aria-label={t(anyHidden ? 'filter.showAllNoun' : 'filter.hideAllNoun', { noun: nounText })}
            disabled={keys.length === 0}
            onClick={() => onHiddenChange(showOrHideAll(hidden, keys))}
          >
            {anyHidden ? <Eye /> : <EyeOff />}
            {t(anyHidden ? 'filter.showAll' : 'filter.hideAll')}
          </button>
          <button
            type="button"
            className="button button-quiet"
            title={t('filter.invertTitle', { noun: nounText })}
            disabled={keys.length === 0}
            onClick={() => onHiddenChange(invertKeys(hidden, keys))}
          >
            <Invert />
            {t('filter.invert')}
          </button>
        </div>
      </div>
      {rows.length === 0 ? (
        <p className="empty">{emptyText}</p>
      ) : (
        <ul className="entity-list">
          {rows.map((row) => {
            const isHidden = hiddenSet.has(row.key);
            const isOpen = expanded.has(row.key);
            return (
              <li key={row.key} className={`entity${isHidden ? ' is-hidden' : ''}`}>
                <div className="entity-row">
                  {row.children ? (
                    <button
                      type="button"
                      className={`icon-button expander${isOpen ? ' is-open' : ''}`}
                      aria-expanded={isOpen}
                      aria-label={t(isOpen ? 'list.collapse' : 'list.expand', { name: row.label })}
                      onClick={() => toggleExpanded(row.key)}
                    >
                      <ChevronRight />
                    </button>
                  ) : null}
                  <button
                    type="button"
                    className="icon-button visibility"
                    aria-pressed={!isHidden}
                    aria-label={t(isHidden ? 'filter.showNamed' : 'filter.hideNamed', { name: row.label })}
                    title={t(isHidden ? 'filter.show' : 'filter.hide')}
                    onClick={() => onHiddenChange(toggleKey(hidden, row.key))}
                  >
                    {isHidden ? <EyeOff /> : <Eye />}
                  </button>
                  <span
                    className="swatch"
                    style={{ background: row.color }}
                    role={colorLabel ? 'img' : undefined}
                    aria-label={colorLabel?.(row)}
                  />
                  {row.kind && <EntityIcon kind={row.kind} name={row.key} hasIcon={row.hasIcon} />}
                  <span className="entity-name">
                    <span className="entity-label">{row.label}</span>
                    {row.detail && <span className="entity-detail">{row.detail}</span>}
                  </span>
                  <span className="entity-bar" aria-hidden="true">
                    <span style={{ width: `${largest > 0 ? (row.seconds / largest) * 100 : 0}%`, background: row.color }} />
                  </span>
                  <span className="entity-time">{formatDuration(row.seconds)}</span>
                  <span className="entity-share" title={isHidden ? t('list.hiddenShare') : undefined}>
                    {isHidden || visibleTotal <= 0 ? '—' : percent.format(row.seconds / visibleTotal)}
                  </span>
                </div>
                {isOpen && row.children && (
                  <ul className="entity-children">
                    {row.children.length === 0 && childEmptyText ? <li className="empty">{childEmptyText}</li> : null}
                    {row.children.map((child) => (
                      <li key={`${child.kind}:${child.name}`}>
                        <EntityIcon kind={child.kind} name={child.name} hasIcon={child.hasIcon} />
                        <span className="entity-name">
                          <span className="entity-label">{child.label}</span>
                        </span>
                        <span className="entity-time">{formatDuration(child.seconds)}</span>
                        <span className="entity-share">{percent.format(child.share)}</span>
                      </li>
                    ))}
                  </ul>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {rows.length > 0 && (
        <div className="entity-total">
          <span className="entity-name">{t('common.total')}</span>
          <span className="entity-time">{formatDuration(visibleTotal)}</span>
        </div>
      )}
    </section>
  );
}
