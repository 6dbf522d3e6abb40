// The pieces of the dashboard's browser tests: a data directory with a
// generated history, the real tracker on a free loopback port, the system's
// headless Chromium signed in through `kelvo open --print`, and screenshots
// in both themes.
//
// The environment names the programs: KELVO_BINARY (the tracker),
// KELVO_E2E_HISTORY (the history writer) and KELVO_ARTIFACTS (where the
// screenshots go).
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, statSync, unlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

export const CHROMIUM = '/usr/bin/chromium';
export const haveChromium = existsSync(CHROMIUM);

const run = promisify(execFile);
// Its xdg-open records the link in $KELVO_TEST_OPENED instead of opening a browser.
const STUB_BIN = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'tests', 'support', 'bin');
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** Generous: the tests share two cores with builds and other tests. */
export const PATIENCE = 60_000;

/** Calls `check` until it stops throwing or `timeoutMs` passes; then throws its last error. */
export async function eventually(check, timeoutMs = PATIENCE) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await check();
    } catch (err) {
      if (Date.now() > deadline) throw err;
    }
    await pause(250);
  }
}

/** The page's own duration format: 45s, 12m, 2h 5m. */
export function formatDuration(seconds) {
  const s = Math.floor(seconds);
  if (s < 60) return `${s}s`;
  if (s >= 3600) return `${Math.floor(s / 3600)}h ${Math.floor((s % 3600) / 60)}m`;
  return `${Math.floor(s / 60)}m`;
}

/** YYYY-MM-DD of a Unix time in UTC (the tests run the page and the tracker in UTC). */
export const utcDate = (unixSeconds) => new Date(unixSeconds * 1000).toISOString().slice(0, 10);

/**
 * A temporary XDG_DATA_HOME whose kelvo/kelvo.db holds `days` of generated
 * history ending at the start of the current UTC hour.
 */
export async function makeHome(days = 14) {
  const home = mkdtempSync(join(tmpdir(), 'kelvo-e2e-'));
  const dataDir = join(home, 'kelvo');
  mkdirSync(dataDir);
  const end = Math.floor(Date.now() / 3_600_000) * 3600;
  await run(process.env.KELVO_E2E_HISTORY, [join(dataDir, 'kelvo.db'), String(end), String(days)]);
  return {
    home,
    dataDir,
    end,
    remove: () => rmSync(home, { recursive: true, force: true }),
  };
}

function readWhole(path, wantLength) {
  try {
    const text = readFileSync(path, 'utf8');
    return wantLength(text) ? text : null;
  } catch {
    return null;
  }
}

/** The real tracker on a data directory; `start` again after `stop` to restart it on the same port. */
export class Tracker {
  constructor(data) {
    this.data = data;
    this.port = null;
    this.child = null;
  }

  env(extra = {}) {
    return {
      ...process.env,
      PATH: `${STUB_BIN}:${process.env.PATH}`,
      XDG_DATA_HOME: this.data.home,
      TZ: 'UTC',
      KELVO_LOG_FORMAT: '',
      KELVO_TEST_OPENED: join(this.data.home, 'opened'),
      ...extra,
    };
  }

  async start() {
    const portFile = join(this.data.dataDir, 'port');
    if (existsSync(portFile)) unlinkSync(portFile);
    const log = openSync(join(this.data.home, 'tracker.log'), 'a');
    const child = spawn(process.env.KELVO_BINARY, ['--login'], {
      env: this.env({ KELVO_HTTP_ADDR: `127.0.0.1:${this.port ?? 0}` }),
      stdio: ['ignore', log, log],
    });
    this.child = child;
    const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    this.exited = exited;
    let gone = null;
    exited.then((status) => (gone = status));
    const port = await eventually(() => {
      if (gone) throw new Error(`the tracker exited early (${JSON.stringify(gone)}): ${this.logTail()}`);
      const text = readWhole(portFile, (t) => t.endsWith('\n'));
      if (!text) throw new Error(`no port file after ${PATIENCE} ms: ${this.logTail()}`);
      return Number(text.trim());
    });
    // The token file is written just after the listener opens.
    await eventually(() => {
      if (readWhole(join(this.data.dataDir, 'token'), (t) => t.length === 65) === null) throw new Error('no complete token file');
    });
    if (this.port !== null && port !== this.port) throw new Error(`restarted on port ${port}, not ${this.port}`);
    this.port = port;
  }

  get origin() {
    return `http://localhost:${this.port}`;
  }

  /** SIGTERM, then the exit; a clean stop exits with status 0. */
  async stop() {
    if (!this.child) return null;
    const child = this.child;
    this.child = null;
    child.kill('SIGTERM');
    return this.exited;
  }

  /** The one-time sign-in link `kelvo open --print` prints. */
  async signInLink() {
    const { stdout } = await run(process.env.KELVO_BINARY, ['open', '--print'], { env: this.env() });
    const link = stdout.match(/http:\/\/\S+/);
    if (!link) throw new Error(`kelvo open --print printed no link: ${JSON.stringify(stdout)}`);
    return link[0];
  }

  logTail() {
    try {
      return readFileSync(join(this.data.home, 'tracker.log'), 'utf8').slice(-2000);
    } catch {
      return '(no log)';
    }
  }
}

export async function launchBrowser() {
  const { chromium } = await import('playwright-core');
  return chromium.launch({
    executablePath: CHROMIUM,
    env: { ...process.env, TZ: 'UTC' },
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
}

/**
 * A fresh browser context with the welcome tour marked as seen; `options`
 * go to Playwright (a `storageState` carries a session over).
 */
export async function newContext(browser, options = {}) {
  const context = await browser.newContext({
    locale: 'en-US',
    timezoneId: 'UTC',
    viewport: { width: 1280, height: 900 },
    ...options,
  });
  context.setDefaultTimeout(PATIENCE);
  await context.addInitScript(() => {
    try {
      localStorage.setItem('kelvo.onboarding.seen', '1');
    } catch {
      // the sign-in page's origin may refuse storage; the dashboard's does not
    }
  });
  return context;
}

/**
 * A fresh browser context (no cookies, no storage) signed in through the
 * printed link: the page is on the dashboard when this returns.
 */
export async function signIn(browser, tracker) {
  const context = await newContext(browser);
  const page = await context.newPage();
  await page.goto(await tracker.signInLink());
  await page.getByRole('tab', { name: 'Overview' }).waitFor();
  return { context, page };
}

/** Saves the page in the light and the dark theme (set as the theme setting does) under KELVO_ARTIFACTS. */
export async function screenshots(page, name) {
  const dir = process.env.KELVO_ARTIFACTS || join(tmpdir(), 'kelvo-e2e-screenshots');
  mkdirSync(dir, { recursive: true });
  for (const theme of ['light', 'dark']) {
    await page.evaluate((t) => {
      localStorage.setItem('kelvo.theme', t);
      document.documentElement.dataset.theme = t;
    }, theme);
    await page.screenshot({ path: join(dir, `e2e-${name}-${theme}.png`), fullPage: true });
  }
}

/** The file exists and is not empty (a recorded first-launch opening). */
export const nonEmpty = (path) => existsSync(path) && statSync(path).size > 0;
