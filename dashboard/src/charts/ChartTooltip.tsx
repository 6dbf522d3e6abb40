// The details of a hovered column or segment: its total and its largest
// contributors with their share.
import { useTranslation } from 'react-i18next';
import { formatDuration } from '../lib/duration';
import { type Breakdown, type ChartColumn } from '../lib/columns';

interface Props {
  column: ChartColumn;
  columnCount: number;
  title: string;
  /** The hovered segment, or null for the column as a whole. */
  segmentKey: string | null;
  colorOf(key: string): string;
  labelOf(key: string): string;
  segmentBreakdown?(column: number, key: string): Breakdown;
  drillHint: boolean;
  soloHint: boolean;
}

const percent = (share: number) => `${Math.round(share * 100)}%`;
/** Contributors listed by name; the rest are counted. */
const TOP = 6;

export function ChartTooltip(props: Props) {
  const { column, columnCount, title, segmentKey, colorOf, labelOf, segmentBreakdown } = props;
  const { t } = useTranslation();
  const segment = segmentKey === null ? undefined : column.segments.find((s) => s.key === segmentKey);
  const center = ((column.index + 0.5) / columnCount) * 100;
  const side = column.index + 0.5 < columnCount / 2 ? 'right' : 'left';

  const contributors = segment && segmentBreakdown ? segmentBreakdown(column.index, segment.key) : null;
  // Without a segment, the column's contributors are its own segments.
  const parts = segment ? [] : column.segments.slice(0, TOP);
  const more = contributors ? contributors.more : segment ? 0 : Math.max(0, column.segments.length - TOP);

  return (
    <div className={`chart-tooltip on-${side}`} style={{ left: `${center}%` }} role="presentation">
      <div className="tooltip-head">
        <span>{title}</span>
        {!segment && <strong>{formatDuration(column.total)}</strong>}
      </div>
      {segment && (
        <div className="tooltip-segment">
          <span className="swatch" style={{ background: colorOf(segment.key) }} />
          <span className="tooltip-name">{labelOf(segment.key)}</span>
          <strong>{formatDuration(segment.seconds)}</strong>
        </div>
      )}
      {(contributors?.top.length || parts.length > 0) && (
        <ul className="tooltip-list">
          {contributors?.top.map((line) => (
            <li key={`${line.kind}:${line.name}`}>
              <span className="tooltip-kind">
                {t(line.kind === 'app' ? 'pulse.breakdownKindApp' : 'pulse.breakdownKindWebsite')}
              </span>
              <span className="tooltip-name">{line.name}</span>
              <span className="tooltip-value">{percent(line.share)}</span>
            </li>
          ))}
          {parts.map((part) => (
            <li key={part.key}>
              <span className="swatch" style={{ background: colorOf(part.key) }} />
              <span className="tooltip-name">{labelOf(part.key)}</span>
              <span className="tooltip-value">{formatDuration(part.seconds)}</span>
            </li>
          ))}
          {more > 0 && <li className="tooltip-more">{t('pulse.breakdownMore', { count: more })}</li>}
        </ul>
      )}
      {(props.drillHint || props.soloHint) && (
        <div className="tooltip-hint">
          {props.drillHint && <span>{t('pulse.drillIntoBucket', { label: title })}</span>}
          {props.soloHint && <span>{t('chart.soloHint')}</span>}
        </div>
      )}
    </div>
  );
}
