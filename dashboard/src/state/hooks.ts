import { createContext, useContext, useEffect, useState, useSyncExternalStore } from 'react';
import type { AppState, Controller } from './controller';

export const ControllerContext = createContext<Controller | null>(null);

export function useController(): Controller {
  const controller = useContext(ControllerContext);
  if (!controller) throw new Error('useController outside ControllerContext');
  return controller;
}

/** Subscribes to one slice of the state; the selector must return a stable value. */
export function useAppState<T>(select: (state: AppState) => T): T {
  const controller = useController();
  return useSyncExternalStore(controller.store.subscribe, () => select(controller.store.get()));
}

/** The current time (ms), updated every `periodMs`. */
export function useNow(periodMs = 1000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), periodMs);
    return () => clearInterval(timer);
  }, [periodMs]);
  return now;
}

/** Calls `task` now and every `periodMs` while the page is visible, and once when it becomes visible again. */
export function useVisiblePolling(task: () => void, periodMs: number, active = true): void {
  useEffect(() => {
    if (!active) return;
    const run = () => document.visibilityState === 'visible' && task();
    run();
    const timer = setInterval(run, periodMs);
    document.addEventListener('visibilitychange', run);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', run);
    };
  }, [task, periodMs, active]);
}
