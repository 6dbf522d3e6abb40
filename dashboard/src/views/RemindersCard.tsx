// The step-away and hydration reminders, as bars towards their next moment.
import { useTranslation } from 'react-i18next';
import { formatDuration } from '../lib/duration';
import { clockTime } from '../lib/labels';
import { hydrationBar, stepAwayBar } from '../lib/reminders';
import { useAppState } from '../state/hooks';

interface BarProps {
  label: string;
  sub: string;
  status: string;
  ariaStatus: string;
  share: number;
  warning: boolean;
  done?: boolean;
}

function ReminderBar({ label, sub, status, ariaStatus, share, warning, done }: BarProps) {
  return (
    <li className={`reminder${warning ? ' is-warning' : ''}${done ? ' is-done' : ''}`}>
      <div className="reminder-head">
        <span>
          <span className="reminder-label">{label}</span>
          <span className="reminder-sub muted">{sub}</span>
        </span>
        <span className="reminder-status">{status}</span>
      </div>
      <div
        className="reminder-bar"
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(share * 100)}
        aria-valuetext={ariaStatus}
      >
        <span style={{ width: `${share * 100}%` }} />
      </div>
    </li>
  );
}

export function RemindersCard() {
  const { t, i18n } = useTranslation();
  const reminders = useAppState((s) => s.data.reminders);
  const polledAt = useAppState((s) => s.polledAt);
  if (!reminders?.is_active || (!reminders.activity && !reminders.break)) return null;
  const streak = reminders.streak_seconds;

  let activity: BarProps | null = null;
  if (reminders.activity) {
    const minutes = reminders.activity.threshold_minutes;
    const bar = stepAwayBar(streak, minutes, polledAt);
    const time = bar.sentAt === null ? formatDuration(bar.remaining) : clockTime(new Date(bar.sentAt), i18n.language);
    activity = {
      label: t('reminders.activity.label'),
      sub: t('reminders.activity.sub', { minutes }),
      status: t(bar.sentAt === null ? 'reminders.activity.remaining' : 'reminders.activity.sent', { time }),
      ariaStatus: t(bar.sentAt === null ? 'reminders.activity.ariaRemaining' : 'reminders.activity.ariaSent', { time }),
      share: bar.share,
      warning: bar.warning,
      done: bar.sentAt !== null,
    };
  }
  let hydration: BarProps | null = null;
  if (reminders.break) {
    const minutes = reminders.break.threshold_minutes;
    const bar = hydrationBar(streak, minutes);
    const time = formatDuration(bar.remaining);
    hydration = {
      label: t('reminders.break.label'),
      sub: t('reminders.break.sub', { minutes }),
      status: t('reminders.break.remaining', { time }),
      ariaStatus: t('reminders.break.ariaRemaining', { time }),
      share: bar.share,
      warning: bar.warning,
    };
  }

  return (
    <section className="card reminders-card" aria-label={t('reminders.ariaLabel')}>
      <h3 className="card-title">{t('reminders.heading')}</h3>
      <ul className="reminder-list">
        {activity && <ReminderBar {...activity} />}
        {hydration && <ReminderBar {...hydration} />}
      </ul>
    </section>
  );
}
