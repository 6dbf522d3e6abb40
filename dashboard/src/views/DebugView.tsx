// Diagnostics: the totals of the current hour and the newest raw samples,
// refreshed every 5 s.
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { DebugRecent } from '../api/types';
import { formatDuration } from '../lib/duration';
import { SingleFlight } from '../state/singleFlight';
import { useController, useNow, useVisiblePolling } from '../state/hooks';

const POLL_MS = 5000;

interface TableProps {
  title: string;
  help?: string;
  columns: string[];
  rows: (string | number)[][];
  total?: number;
}

function DebugTable({ title, help, columns, rows, total }: TableProps) {
  const { t } = useTranslation();
  return (
    <section className="card debug-card">
      <h3 className="card-title">{title}</h3>
      {help && <p className="muted small">{help}</p>}
      {rows.length === 0 ? (
        <p className="empty">{t('debug.noRows')}</p>
      ) : (
        <table className="debug-table">
          <thead>
            <tr>
              {columns.map((c) => (
                <th key={c} scope="col">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, i) => (
              <tr key={i}>
                {row.map((cell, j) => (
                  <td key={j}>{cell}</td>
                ))}
              </tr>
            ))}
          </tbody>
          {total !== undefined && (
            <tfoot>
              <tr>
                <th scope="row">{t('common.total')}</th>
                <td>{total}</td>
                <td>{formatDuration(total)}</td>
              </tr>
            </tfoot>
          )}
        </table>
      )}
    </section>
  );
}

const sum = (rows: { seconds: number }[]) => rows.reduce((s, r) => s + r.seconds, 0);

export function DebugView() {
  const { t } = useTranslation();
  const controller = useController();
  const [recent, setRecent] = useState<DebugRecent | 'unavailable' | null>(null);
  const [refreshedAt, setRefreshedAt] = useState<number | null>(null);
  const flight = useRef<SingleFlight | null>(null);
  flight.current ??= new SingleFlight(async () => {
    const answer = await controller.loadDebugRecent();
    if (answer === null) return;
    setRecent(answer);
    setRefreshedAt(Date.now());
  });
  const poll = useCallback(() => void flight.current?.run(), []);
  useVisiblePolling(poll, POLL_MS);
  const now = useNow(1000);
  const ago = refreshedAt === null ? null : Math.max(0, Math.floor((now - refreshedAt) / 1000));

  return (
    <div className="debug-view">
      <div className="debug-head">
        <h2>{t('debug.heading')}</h2>
        {ago !== null && (
          <span className="muted" aria-live="off">
            {ago < 2 ? t('debug.refreshedJustNow') : t('debug.refreshedAgo', { seconds: ago })}
          </span>
        )}
      </div>
      {recent === 'unavailable' ? (
        <p className="empty">{t('debug.unavailable')}</p>
      ) : recent === null ? (
        <p className="empty">{t('common.loading')}</p>
      ) : (
        <div className="debug-grid">
          <DebugTable
            title={t('debug.appTotalsTitle')}
            help={t('debug.helpAggregate')}
            columns={[t('debug.colApp'), t('debug.colSeconds'), t('debug.colTime')]}
            rows={recent.app_totals.map((r) => [r.name, r.seconds, formatDuration(r.seconds)])}
            total={sum(recent.app_totals)}
          />
          <DebugTable
            title={t('debug.websiteTotalsTitle')}
            help={t('debug.helpAggregate')}
            columns={[t('debug.colWebsite'), t('debug.colSeconds'), t('debug.colTime')]}
            rows={recent.website_totals.map((r) => [r.name, r.seconds, formatDuration(r.seconds)])}
            total={sum(recent.website_totals)}
          />
          <DebugTable
            title={t('debug.samplesTitle')}
            help={t('debug.helpLiveTail')}
            columns={[t('debug.colTime'), t('debug.colApp')]}
            rows={recent.samples.map((r) => [r.time, r.app])}
          />
          <DebugTable
            title={t('debug.websiteSamplesTitle')}
            help={t('debug.helpLiveTail')}
            columns={[t('debug.colTime'), t('debug.colWebsite'), t('debug.colApp')]}
            rows={recent.website_samples.map((r) => [r.time, r.website, r.app])}
          />
        </div>
      )}
    </div>
  );
}
