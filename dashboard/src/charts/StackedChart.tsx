// A stacked column chart over the buckets of a range. Columns scale to the
// largest one; hovering or focusing one shows its details, clicking drills
// down, Alt-click on a colour shows that key alone.
import { useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDuration } from '../lib/duration';
import { columnLabels, columnTitle } from '../lib/labels';
import { largestTotal, type Breakdown, type ChartColumn } from '../lib/columns';
import type { TimeRange } from '../lib/range';
import { ChartTooltip } from './ChartTooltip';

export interface StackedChartProps {
  range: TimeRange;
  columns: ChartColumn[];
  colorOf(key: string): string;
  labelOf(key: string): string;
  segmentBreakdown?(column: number, key: string): Breakdown;
  /** Opens a column's own period; absent or returning false where it cannot. */
  canDrill?(column: number): boolean;
  onDrill?(column: number): void;
  onSolo?(key: string): void;
  ariaLabel: string;
  /** Shown across the plot when no column has time. */
  emptyText?: string;
}

interface Pointer {
  column: number;
  key: string | null;
}

export function StackedChart(props: StackedChartProps) {
  const { range, columns, colorOf, labelOf, canDrill, onDrill, onSolo, ariaLabel } = props;
  const { t, i18n } = useTranslation();
  const [pointer, setPointer] = useState<Pointer | null>(null);
  const refs = useRef<(HTMLDivElement | null)[]>([]);
  const max = largestTotal(columns);
  const labels = columnLabels(range, i18n.language);
  const drillable = (i: number) => !!onDrill && !!canDrill?.(i) && columns[i].total > 0;

  function focusColumn(from: number, step: 1 | -1) {
    for (let i = from + step; i >= 0 && i < columns.length; i += step) {
      if (columns[i].total > 0) {
        refs.current[i]?.focus();
        return;
      }
    }
  }

  function onColumnKey(event: KeyboardEvent, i: number) {
    if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
      event.preventDefault();
      focusColumn(i, event.key === 'ArrowRight' ? 1 : -1);
    } else if ((event.key === 'Enter' || event.key === ' ') && drillable(i)) {
      event.preventDefault();
      onDrill?.(i);
    }
  }

  function onSegmentClick(event: MouseEvent, key: string) {
    if (!event.altKey || !onSolo) return;
    event.preventDefault();
    event.stopPropagation();
    onSolo(key);
  }

  return (
    <div className="chart" onMouseLeave={() => setPointer(null)}>
      <div className="chart-axis" aria-hidden="true">
        <span>{max > 0 ? formatDuration(max) : ''}</span>
        <span>{max > 0 ? formatDuration(max / 2) : ''}</span>
        <span>0</span>
      </div>
      <div
        className={`chart-plot${pointer ? ' has-pointer' : ''}`}
        role="group"
        aria-label={ariaLabel}
        style={{ gridTemplateColumns: `repeat(${columns.length}, minmax(0, 1fr))` }}
      >
        {columns.map((column, i) => {
          const title = columnTitle(range, i, i18n.language);
          const empty = column.total <= 0;
          const canOpen = drillable(i);
          return (
            <div
              key={i}
              ref={(el) => {
                refs.current[i] = el;
              }}
              className={`chart-column${pointer?.column === i ? ' is-active' : ''}${canOpen ? ' is-drillable' : ''}`}
              role={empty ? undefined : canOpen ? 'button' : 'img'}
              tabIndex={empty ? undefined : 0}
              aria-label={empty ? undefined : t('pulse.bucketSummary', { label: title, duration: formatDuration(column.total) })}
              onMouseEnter={() => setPointer({ column: i, key: null })}
              onFocus={() => setPointer({ column: i, key: null })}
              onBlur={() => setPointer(null)}
              onKeyDown={(e) => onColumnKey(e, i)}
              onClick={() => canOpen && onDrill?.(i)}
            >
              <div className="chart-stack" style={{ height: max > 0 ? `${(column.total / max) * 100}%` : 0 }}>
                {column.segments.map((segment) => (
                  <div
                    key={segment.key}
                    className={`chart-segment${pointer?.column === i && pointer.key === segment.key ? ' is-active' : ''}`}
                    style={{ flexGrow: segment.seconds, background: colorOf(segment.key) }}
                    onMouseEnter={() => setPointer({ column: i, key: segment.key })}
                    onMouseLeave={() => setPointer({ column: i, key: null })}
                    onClick={(e) => onSegmentClick(e, segment.key)}
                  />
                ))}
              </div>
            </div>
          );
        })}
        {max === 0 && props.emptyText && <p className="chart-empty">{props.emptyText}</p>}
        {pointer && columns[pointer.column]?.total > 0 && (
          <ChartTooltip
            column={columns[pointer.column]}
            columnCount={columns.length}
            title={columnTitle(range, pointer.column, i18n.language)}
            segmentKey={pointer.key}
            colorOf={colorOf}
            labelOf={labelOf}
            segmentBreakdown={props.segmentBreakdown}
            drillHint={drillable(pointer.column)}
            soloHint={!!onSolo && pointer.key !== null}
          />
        )}
      </div>
      <div
        className="chart-labels"
        aria-hidden="true"
        style={{ gridTemplateColumns: `repeat(${columns.length}, minmax(0, 1fr))` }}
      >
        {labels.map((label, i) => (
          <span key={i}>{label}</span>
        ))}
      </div>
    </div>
  );
}
