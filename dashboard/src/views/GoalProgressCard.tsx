// One progress bar per goal, in the order of the goal list.
import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import type { Catalog, GoalProgress } from '../api/types';
import { formatDuration, formatDurationPrecise } from '../lib/duration';
import { advancedSoFar, ADVANCE_WINDOW_SECONDS, goalPercent, type GoalPoll } from '../lib/goals';
import { capitalize, shortDate } from '../lib/labels';
import { dateOf } from '../lib/range';
import { useAppState, useNow } from '../state/hooks';

function targetLabel(goal: GoalProgress, catalog: Catalog | null, t: TFunction): string {
  switch (goal.kind) {
    case 'category':
      return t(`categories.${capitalize(goal.target_key, 'en')}`, { defaultValue: goal.target_key });
    case 'tag':
      return goal.target_key ? t('goals.row.tagPrefix', { tag: goal.target_key }) : t('goals.row.untagged');
    case 'total':
      return t('goals.row.totalActivityCap');
    case 'app': {
      const app = catalog?.apps.find((a) => a.name === goal.target_key);
      return t('goals.row.appPrefix', { app: app?.title || goal.target_key });
    }
    case 'website': {
      const site = catalog?.websites.find((w) => w.host === goal.target_key);
      return t('goals.row.websitePrefix', { website: site?.title || goal.target_key });
    }
  }
}

function periodLabel(goal: GoalProgress, running: boolean, lang: string, t: TFunction): string {
  if (running) {
    return t(goal.period === 'daily' ? 'goals.period.today' : goal.period === 'weekly' ? 'goals.period.thisWeek' : 'goals.period.thisMonth');
  }
  const first = dateOf(new Date(goal.period_start * 1000));
  const last = dateOf(new Date((goal.period_end - 1) * 1000));
  if (goal.period === 'daily') return shortDate(first, lang);
  if (goal.period === 'weekly') return t('goals.period.span', { start: shortDate(first, lang, false), end: shortDate(last, lang) });
  return capitalize(new Intl.DateTimeFormat(lang, { month: 'long', year: 'numeric' }).format(new Date(goal.period_start * 1000)), lang);
}

/** True while a bar may move on its own, so the card needs a clock. */
function mayAdvance(goals: readonly GoalProgress[]): boolean {
  return goals.some((g) => {
    const remaining = g.seconds_target - g.seconds_so_far;
    return remaining > 0 && remaining <= ADVANCE_WINDOW_SECONDS;
  });
}

export function GoalProgressCard() {
  const { t } = useTranslation();
  const goals = useAppState((s) => s.data.goals);
  const polls = useAppState((s) => s.goalPolls);
  const catalog = useAppState((s) => s.catalog);
  const ticking = mayAdvance(goals ?? []);

  return (
    <section className="card goals-card" aria-label={t('goals.progress.ariaLabel')}>
      <h3 className="card-title">{t('goals.progress.heading')}</h3>
      {!goals || goals.length === 0 ? (
        <p className="empty">{t('empty.noGoals')}</p>
      ) : ticking ? (
        <TickingGoals goals={goals} polls={polls} catalog={catalog} />
      ) : (
        <GoalBars goals={goals} polls={polls} catalog={catalog} now={Date.now()} />
      )}
    </section>
  );
}

interface BarsProps {
  goals: GoalProgress[];
  polls: Record<number, GoalPoll[]>;
  catalog: Catalog | null;
}

function TickingGoals(props: BarsProps) {
  const now = useNow(1000);
  return <GoalBars {...props} now={now} />;
}

function GoalBars({ goals, polls, catalog, now }: BarsProps & { now: number }) {
  const { t, i18n } = useTranslation();
  const nowSeconds = now / 1000;
  return (
    <ul className="goal-list">
      {goals.map((goal) => {
        const running = goal.period_start <= nowSeconds && nowSeconds < goal.period_end;
        const history = polls[goal.id] ?? [];
        const last = history[history.length - 1];
        const soFar =
          running && last ? advancedSoFar(history[history.length - 2], last, goal.seconds_target, now) : goal.seconds_so_far;
        const percent = goalPercent(soFar, goal.seconds_target);
        const over = soFar - goal.seconds_target;
        const label = t('goals.progress.barLabel', {
          target: targetLabel(goal, catalog, t),
          symbol: goal.direction === 'at_least' ? '≥' : '≤',
          time: formatDuration(goal.seconds_target),
          period: periodLabel(goal, running, i18n.language, t),
        });
        const status = running ? t(`goals.status.${goal.status}`) : null;
        return (
          <li key={goal.id} className={`goal direction-${goal.direction} status-${goal.status}${running ? '' : ' is-past'}`}>
            <div className="goal-head">
              <span className="goal-label">{label}</span>
              <span className="goal-figures">
                <strong>{percent}%</strong>
                {status && <span className="goal-status">{status}</span>}
              </span>
            </div>
            <div
              className="goal-bar"
              role="progressbar"
              aria-label={label}
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={Math.min(percent, 100)}
              aria-valuetext={status ? `${percent}%, ${status}` : `${percent}%`}
            >
              <span style={{ width: `${Math.min(percent, 100)}%` }} />
            </div>
            <div className="goal-foot muted">
              <span>{formatDuration(soFar)}</span>
              {over > 0 && <span>{t('goals.progress.over', { time: formatDurationPrecise(over) })}</span>}
            </div>
          </li>
        );
      })}
    </ul>
  );
}
