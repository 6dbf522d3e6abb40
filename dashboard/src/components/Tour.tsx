// The welcome tour: eleven steps, each pointing at a part of the page and
// switching tabs where needed.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useAppState, useController } from '../state/hooks';
import type { SettingsTab, Tab } from '../state/view';
import { Close } from './icons';

interface Step {
  id: string;
  /** The data-tour value of the element the step points at; none for the centred steps. */
  target?: string;
  tab?: Tab;
  settingsTab?: SettingsTab;
}

const STEPS: readonly Step[] = [
  { id: 'welcome' },
  { id: 'pulse', target: 'pulse', tab: 'overview' },
  { id: 'range', target: 'range', tab: 'overview' },
  { id: 'tabs', target: 'tabs' },
  { id: 'export', target: 'export', tab: 'overview' },
  { id: 'settings', target: 'settings', tab: 'settings', settingsTab: 'general' },
  { id: 'goals', target: 'settings-goals', tab: 'settings', settingsTab: 'goals' },
  { id: 'apps', target: 'settings-apps', tab: 'settings', settingsTab: 'apps' },
  { id: 'websites', target: 'settings-websites', tab: 'settings', settingsTab: 'websites' },
  { id: 'help', target: 'help' },
  { id: 'done' },
];

/** Distance kept from the window's edges and from the target. */
const MARGIN = 12;

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

/** Places the bubble below its target, else above, right or left, else in the middle; always inside the window. */
export function placeBubble(target: Box | null, bubble: { width: number; height: number }, view: { width: number; height: number }): { top: number; left: number } {
  const clampLeft = (left: number) => Math.min(Math.max(MARGIN, left), Math.max(MARGIN, view.width - bubble.width - MARGIN));
  const clampTop = (top: number) => Math.min(Math.max(MARGIN, top), Math.max(MARGIN, view.height - bubble.height - MARGIN));
  if (target) {
    const centredLeft = clampLeft(target.left + target.width / 2 - bubble.width / 2);
    const centredTop = clampTop(target.top + target.height / 2 - bubble.height / 2);
    const below = target.top + target.height + MARGIN;
    if (below + bubble.height + MARGIN <= view.height) return { top: below, left: centredLeft };
    const above = target.top - MARGIN - bubble.height;
    if (above >= MARGIN) return { top: above, left: centredLeft };
    const right = target.left + target.width + MARGIN;
    if (right + bubble.width + MARGIN <= view.width) return { top: centredTop, left: right };
    const left = target.left - MARGIN - bubble.width;
    if (left >= MARGIN) return { top: centredTop, left };
  }
  return { top: clampTop((view.height - bubble.height) / 2), left: clampLeft((view.width - bubble.width) / 2) };
}

function boxOf(target: string | undefined): Box | null {
  if (!target) return null;
  const element = document.querySelector(`[data-tour="${target}"]`);
  if (!element) return null;
  const r = element.getBoundingClientRect();
  return r.width === 0 && r.height === 0 ? null : { top: r.top, left: r.left, width: r.width, height: r.height };
}

export function Tour() {
  const { t } = useTranslation();
  const controller = useController();
  const { open, step: index } = useAppState((s) => s.tour);
  const nativeSupported = useAppState((s) => s.catalog?.native_browser_supported ?? false);
  const bubble = useRef<HTMLDivElement>(null);
  const primary = useRef<HTMLButtonElement>(null);
  const [layout, setLayout] = useState<{ target: Box | null; top: number; left: number } | null>(null);
  const step = STEPS[Math.min(index, STEPS.length - 1)];

  const measure = useCallback(() => {
    if (!bubble.current) return;
    const target = boxOf(step.target);
    const size = { width: bubble.current.offsetWidth, height: bubble.current.offsetHeight };
    setLayout({ target, ...placeBubble(target, size, { width: window.innerWidth, height: window.innerHeight }) });
  }, [step]);

  // Bring the step's view on screen, then point at its target.
  useEffect(() => {
    if (!open) return;
    if (step.tab) controller.setTab(step.tab);
    if (step.settingsTab) controller.setSettingsTab(step.settingsTab);
    if (step.target) document.querySelector(`[data-tour="${step.target}"]`)?.scrollIntoView({ block: 'nearest' });
    const frame = requestAnimationFrame(measure);
    return () => cancelAnimationFrame(frame);
  }, [open, step, controller, measure]);

  useLayoutEffect(() => {
    if (!open) return;
    measure();
    primary.current?.focus();
    window.addEventListener('resize', measure);
    window.addEventListener('scroll', measure, true);
    return () => {
      window.removeEventListener('resize', measure);
      window.removeEventListener('scroll', measure, true);
    };
  }, [open, measure]);

  if (!open) return null;
  const last = index >= STEPS.length - 1;
  const go = (n: number) => controller.setTourStep(n);
  const body = step.id === 'websites' && nativeSupported ? 'onboarding.steps.websites.bodyNative' : `onboarding.steps.${step.id}.body`;

  return (
    <div className="tour" onKeyDown={(e) => e.key === 'Escape' && controller.closeTour()}>
      {layout?.target && (
        <div
          className="tour-spotlight"
          aria-hidden="true"
          style={{
            top: layout.target.top - 6,
            left: layout.target.left - 6,
            width: layout.target.width + 12,
            height: layout.target.height + 12,
          }}
        />
      )}
      <div
        ref={bubble}
        className="tour-bubble"
        role="dialog"
        aria-modal="false"
        aria-labelledby="tour-title"
        aria-describedby="tour-body"
        style={layout ? { top: layout.top, left: layout.left } : { visibility: 'hidden' }}
      >
        <button type="button" className="icon-button tour-close" aria-label={t('onboarding.close')} onClick={() => controller.closeTour()}>
          <Close />
        </button>
        <p className="tour-step muted small">{t('onboarding.stepOf', { current: index + 1, total: STEPS.length })}</p>
        <h2 id="tour-title">{t(`onboarding.steps.${step.id}.title`)}</h2>
        <p id="tour-body">{t(body)}</p>
        <div className="tour-dots" role="group" aria-label={t('onboarding.dotsAria')}>
          {STEPS.map((s, i) => (
            <button
              key={s.id}
              type="button"
              className={i === index ? 'is-current' : undefined}
              aria-label={t('onboarding.dotAria', { n: i + 1 })}
              aria-current={i === index ? 'step' : undefined}
              onClick={() => go(i)}
            />
          ))}
        </div>
        <div className="tour-actions">
          {!last && (
            <button type="button" className="button button-quiet" onClick={() => controller.closeTour()}>
              {t('onboarding.skip')}
            </button>
          )}
          <span className="spacer" />
          {index > 0 && (
            <button type="button" className="button" onClick={() => go(index - 1)}>
              {t('onboarding.back')}
            </button>
          )}
          <button
            ref={primary}
            type="button"
            className="button button-primary"
            onClick={() => (last ? controller.closeTour() : go(index + 1))}
          >
            {t(last ? 'onboarding.done' : 'onboarding.next')}
          </button>
        </div>
      </div>
    </div>
  );
}
