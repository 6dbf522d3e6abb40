// The Overview: time by category over the range, the productivity gauge,
// goal progress and the break reminders.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { StackedChart } from '../charts/StackedChart';
import { RangeBar } from '../components/RangeBar';
import { CATEGORY_COLORS, noCategorySeconds, REPORTED_CATEGORIES } from '../lib/categories';
import { buildColumns, emptyColumns } from '../lib/columns';
import { useAppState } from '../state/hooks';
import { GoalProgressCard } from './GoalProgressCard';
import { PulseCard } from './PulseCard';
import { RemindersCard } from './RemindersCard';
import { categoryModel } from './reportModels';
import { useReportChart } from './ReportView';

export function OverviewView() {
  const { t } = useTranslation();
  const { range, model, ready, ariaLabel, canDrill, onDrill } = useReportChart(categoryModel);
  const buckets = useAppState((s) => s.data.buckets);
  const columns = useMemo(
    () => (ready ? buildColumns(model.chartRows, range.bucket, range.columns) : emptyColumns(range.columns)),
    [ready, model, range],
  );
  const seconds = useMemo(() => {
    const sums = noCategorySeconds();
    for (const b of buckets ?? []) for (const c of REPORTED_CATEGORIES) sums[c] += b[c];
    return sums;
  }, [buckets]);

  return (
    <>
      <RangeBar />
      <div className="overview-grid">
        <div className="overview-column">
          <section className="card chart-card overview-chart" data-tour="pulse">
            <ul className="legend">
              {REPORTED_CATEGORIES.map((c) => (
                <li key={c}>
                  <span className="swatch" style={{ background: CATEGORY_COLORS[c] }} />
                  {t(`categories.${c.charAt(0).toUpperCase()}${c.slice(1)}`)}
                </li>
              ))}
            </ul>
            <StackedChart
              range={range}
              columns={columns}
              colorOf={model.colorOf}
              labelOf={model.labelOf}
              segmentBreakdown={model.segmentBreakdown}
              canDrill={canDrill}
              onDrill={onDrill}
              ariaLabel={ariaLabel}
              emptyText={ready && model.rows.length === 0 ? t('empty.noActivity') : undefined}
            />
          </section>
          <GoalProgressCard />
        </div>
        <div className="overview-column">
          <PulseCard seconds={seconds} stale={!ready} />
          <RemindersCard />
        </div>
      </div>
    </>
  );
}
