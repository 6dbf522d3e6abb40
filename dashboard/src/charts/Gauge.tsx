// The productivity gauge: a half circle from 0 to 100 with a needle, inside
// a ring split by the share of each category.
import { CATEGORY_COLORS, REPORTED_CATEGORIES, type CategorySeconds } from '../lib/categories';

const CX = 120;
const CY = 122;
const RING_R = 110;
const SCALE_R = 88;

/** A point on a half circle: fraction 0 is the left end, 1 the right end. */
function point(r: number, fraction: number): [number, number] {
  const angle = Math.PI * (1 - fraction);
  return [CX + r * Math.cos(angle), CY - r * Math.sin(angle)];
}

function arc(r: number, from: number, to: number): string {
  const [x0, y0] = point(r, from);
  const [x1, y1] = point(r, to);
  return `M ${x0.toFixed(2)} ${y0.toFixed(2)} A ${r} ${r} 0 0 1 ${x1.toFixed(2)} ${y1.toFixed(2)}`;
}

/** The colour of a score: red when low, amber in the middle, green when high. */
export function scoreTone(score: number): 'low' | 'mid' | 'high' {
  return score < 40 ? 'low' : score < 70 ? 'mid' : 'high';
}

interface Props {
  score: number | null;
  seconds: CategorySeconds;
}

export function Gauge({ score, seconds }: Props) {
  const total = REPORTED_CATEGORIES.reduce((sum, c) => sum + seconds[c], 0);
  const gap = 0.006;
  let start = 0;
  const ring = REPORTED_CATEGORIES.filter((c) => seconds[c] > 0).map((category) => {
    const share = seconds[category] / total;
    const from = start;
    start += share;
    return { category, d: arc(RING_R, from + gap / 2, Math.max(from + gap / 2, start - gap / 2)) };
  });
  const value = score === null ? 0 : Math.min(100, Math.max(0, score)) / 100;
  const [nx, ny] = point(SCALE_R - 20, value);

  return (
    <svg className={`gauge${score === null ? ' is-empty' : ` tone-${scoreTone(score)}`}`} viewBox="0 0 240 132" aria-hidden="true">
      <path className="gauge-ring-track" d={arc(RING_R, 0, 1)} />
      {ring.map((r) => (
        <path key={r.category} className="gauge-ring" d={r.d} stroke={CATEGORY_COLORS[r.category]} />
      ))}
      <path className="gauge-track" d={arc(SCALE_R, 0, 1)} />
      {score !== null && value > 0 && <path className="gauge-value" d={arc(SCALE_R, 0, value)} />}
      {[0, 0.25, 0.5, 0.75, 1].map((f) => {
        const [x0, y0] = point(SCALE_R - 12, f);
        const [x1, y1] = point(SCALE_R - 17, f);
        return <line key={f} className="gauge-tick" x1={x0} y1={y0} x2={x1} y2={y1} />;
      })}
      {score !== null && (
        <g className="gauge-needle">
          <line x1={CX} y1={CY} x2={nx} y2={ny} />
          <circle cx={CX} cy={CY} r="6" />
        </g>
      )}
    </svg>
  );
}
