// The frame of the four entity views (By Category, By Tag, By App, By
// Website): the range bar, a stacked chart over the buckets and the list.
import { useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { StackedChart } from '../charts/StackedChart';
import { EntityList, type Noun } from '../components/EntityList';
import { RangeBar } from '../components/RangeBar';
import { Search } from '../components/icons';
import { buildColumns, emptyColumns } from '../lib/columns';
import { soloKey } from '../lib/filters';
import { drillTarget } from '../lib/range';
import { matchesQuery } from '../lib/search';
import { rangeOf, spanOf, viewKey } from '../state/controller';
import { useAppState, useController } from '../state/hooks';
import type { EntityRow, ModelInput, ReportModel } from './reportModels';

export interface ReportViewProps {
  build(input: ModelInput): ReportModel;
  noun: Noun;
  emptyText: string;
  childEmptyText?: string;
  colorLabel?(row: EntityRow): string;
  searchable?: boolean;
  /** Shown above the range bar. */
  banner?: ReactNode;
}

const CHART_UNITS = { daily: 'hour', weekly: 'day', monthly: 'day', yearly: 'month' } as const;

/** The chart data and drill-down of the view on screen, shared by every report view. */
export function useReportChart(build: ReportViewProps['build']) {
  const { t } = useTranslation();
  const controller = useController();
  const view = useAppState((s) => s.view);
  const data = useAppState((s) => s.data);
  const dataKey = useAppState((s) => s.dataKey);
  const catalog = useAppState((s) => s.catalog);
  const today = useAppState((s) => s.today);
  const range = useMemo(() => rangeOf(view), [view]);
  const span = useMemo(() => spanOf({ catalog, today }), [catalog, today]);
  const ready = dataKey === viewKey(view);
  const model = useMemo(
    () =>
      build({
        data,
        catalog,
        bucket: range.bucket,
        columns: range.columns,
        texts: {
          untagged: t('common.untagged'),
          category: (c) => t(`categories.${c.charAt(0).toUpperCase()}${c.slice(1)}`),
        },
      }),
    [build, data, catalog, range, t],
  );
  return {
    range,
    model,
    ready,
    ariaLabel: t('chart.ariaLabel', { unit: t(`chart.unit_${CHART_UNITS[view.granularity]}`) }),
    canDrill: (column: number) => drillTarget(range, column, span) !== null,
    onDrill: (column: number) => {
      const target = drillTarget(range, column, span);
      if (target) controller.setRange(target.granularity, target.anchor);
    },
  };
}

export function ReportView({ build, noun, emptyText, childEmptyText, colorLabel, searchable, banner }: ReportViewProps) {
  const { t } = useTranslation();
  const controller = useController();
  const { range, model, ready, ariaLabel, canDrill, onDrill } = useReportChart(build);
  const hidden = useAppState((s) => s.hidden[model.filterKind]);
  const [query, setQuery] = useState('');
  const keys = useMemo(() => model.rows.map((r) => r.key), [model]);
  const columns = useMemo(
    () => (ready ? buildColumns(model.chartRows, range.bucket, range.columns, new Set(hidden)) : emptyColumns(range.columns)),
    [ready, model, range, hidden],
  );
  const rows = searchable ? model.rows.filter((r) => matchesQuery(query, r.label, r.key)) : model.rows;
  const setHidden = (next: string[]) => controller.setHidden(model.filterKind, next);

  return (
    <>
      {banner}
      <RangeBar />
      <section className="card chart-card">
        <StackedChart
          range={range}
          columns={columns}
          colorOf={model.colorOf}
          labelOf={model.labelOf}
          segmentBreakdown={model.segmentBreakdown}
          canDrill={canDrill}
          onDrill={onDrill}
          onSolo={(key) => setHidden(soloKey(hidden, keys, key))}
          ariaLabel={ariaLabel}
          emptyText={ready && model.rows.length === 0 ? emptyText : undefined}
        />
      </section>
      <EntityList
        rows={rows}
        keys={keys}
        hidden={hidden}
        onHiddenChange={setHidden}
        noun={noun}
        stale={!ready}
        emptyText={searchable && query.trim() && model.rows.length > 0 ? t('empty.noSearchMatch', { query: query.trim() }) : emptyText}
        childEmptyText={childEmptyText}
        colorLabel={colorLabel}
        toolbarStart={
          searchable && (
            <label className="search-field">
              <Search />
              <span className="visually-hidden">{t('appSearch.label')}</span>
              <input
                type="search"
                value={query}
                placeholder={t('appSearch.placeholder')}
                onChange={(e) => setQuery(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === 'Escape') setQuery('');
                }}
              />
            </label>
          )
        }
      />
    </>
  );
}
