// Takes screenshots of the built dashboard against the recorded API answers,
// in light and dark, with the system's headless Chromium driven over its
// DevTools protocol. Run after `npm run build`:
//   npm run screenshots [-- output-directory]
// (default: ../build/screenshots, outside version control).
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = resolve(process.argv[2] ?? join(root, '..', 'build', 'screenshots'));
const chromium = process.env.CHROMIUM ?? 'chromium';
const PREVIEW_PORT = 4317;
const DEVTOOLS_PORT = 9337;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(url, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const response = await fetch(url);
      if (response.ok) return response;
    } catch {
      // not up yet
    }
    if (Date.now() > deadline) throw new Error(`${url} did not answer`);
    await sleep(200);
  }
}

function startPreview(mockFlags = '') {
  const child = spawn('npx', ['vite', 'preview', '--port', String(PREVIEW_PORT), '--strictPort'], {
    cwd: root,
    env: { ...process.env, KELVO_MOCK: mockFlags },
    stdio: 'ignore',
    detached: true,
  });
  return {
    ready: waitFor(`http://127.0.0.1:${PREVIEW_PORT}/`),
    stop: async () => {
      process.kill(-child.pid, 'SIGTERM');
      await sleep(500);
    },
  };
}

/** A minimal DevTools protocol client for one page. */
async function openPage() {
  const profile = mkdtempSync(join(tmpdir(), 'kelvo-shots-'));
  const browser = spawn(chromium, [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--hide-scrollbars', `--user-data-dir=${profile}`, `--remote-debugging-port=${DEVTOOLS_PORT}`, 'about:blank',
  ], { stdio: 'ignore' });
  const targets = await (await waitFor(`http://127.0.0.1:${DEVTOOLS_PORT}/json/list`)).json();
  const socket = new WebSocket(targets.find((t) => t.type === 'page').webSocketDebuggerUrl);
  await new Promise((r, j) => {
    socket.onopen = r;
    socket.onerror = j;
  });
  let nextId = 1;
  const pending = new Map();
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    const waiter = pending.get(message.id);
    if (!waiter) return;
    pending.delete(message.id);
    if (message.error) waiter.reject(new Error(message.error.message));
    else waiter.resolve(message.result);
  };
  const send = (method, params = {}) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      socket.send(JSON.stringify({ id, method, params }));
    });
  const evaluate = async (expression) =>
    (await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result.value;
  return {
    send,
    evaluate,
    async close() {
      socket.close();
      const exited = new Promise((r) => browser.once('exit', r));
      browser.kill('SIGTERM');
      await exited;
      // Helper processes may still be writing into the profile for a moment.
      await sleep(1000);
      try {
        rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (err) {
        console.warn(`could not remove ${profile}: ${err.message}`);
      }
    },
  };
}

async function shoot(page, name, { hash = '', dark = false, width = 1280, height = 900, tour = false, lang = 'en-US', action } = {}) {
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  await page.send('Emulation.setUserAgentOverride', { userAgent: page.userAgent, acceptLanguage: lang });
  await page.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-color-scheme', value: dark ? 'dark' : 'light' }] });
  await page.send('Page.navigate', { url: `http://127.0.0.1:${PREVIEW_PORT}/` });
  await sleep(300);
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 0, y: 0 });
  await page.evaluate(`localStorage.clear(); ${tour ? '' : "localStorage.setItem('kelvo.onboarding.seen', '1');"} true`);
  await page.send('Page.navigate', { url: 'about:blank' });
  await page.send('Page.navigate', { url: `http://127.0.0.1:${PREVIEW_PORT}/${hash}` });
  await sleep(1500);
  if (action) await action(page);
  const { data } = await page.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true });
  writeFileSync(join(outDir, `${name}.png`), Buffer.from(data, 'base64'));
  console.log(`  ${name}.png`);
}

/** Moves the mouse over the middle of the element the selector finds. */
const hover = (selector) => async (page) => {
  const box = await page.evaluate(
    `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`,
  );
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: box.x, y: box.y });
  await sleep(300);
};

const click = (selector) => async (page) => {
  await page.evaluate(`document.querySelector(${JSON.stringify(selector)}).click(); true`);
  await sleep(400);
};

mkdirSync(outDir, { recursive: true });
const page = await openPage();
await page.send('Page.enable');
page.userAgent = (await page.send('Browser.getVersion')).userAgent.replace('HeadlessChrome', 'Chrome');
let preview = startPreview();
try {
  await preview.ready;
  for (const dark of [false, true]) {
    const theme = dark ? 'dark' : 'light';
    await shoot(page, `overview-${theme}`, { dark, action: hover('.overview-chart .chart-column:nth-child(11) .chart-segment') });
    await shoot(page, `by-category-${theme}`, { dark, hash: '#tab=byCategory&range=weekly', action: click('.expander') });
    await shoot(page, `by-tag-${theme}`, { dark, hash: '#tab=byTag&range=monthly', action: hover('.chart-column:nth-child(10) .chart-segment') });
    await shoot(page, `by-app-${theme}`, { dark, hash: '#tab=byApp&range=yearly', action: click('.entity:nth-child(2) .visibility') });
    await shoot(page, `by-website-${theme}`, { dark, hash: '#tab=byWebsite' });
    await shoot(page, `debug-${theme}`, { dark, hash: '#tab=debug' });
    await shoot(page, `settings-${theme}`, { dark, hash: '#tab=settings' });
    await shoot(page, `narrow-${theme}`, { dark, width: 400, height: 860 });
  }
  await shoot(page, 'by-tag-german-light', { lang: 'de-DE', hash: '#tab=byTag&range=weekly', action: click('.expander') });
  await shoot(page, 'tour-welcome-light', { tour: true });
  await shoot(page, 'tour-range-dark', { tour: true, dark: true, action: async (p) => { for (let i = 0; i < 2; i++) await click('.tour-actions .button-primary')(p); } });
  await preview.stop();

  preview = startPreview('recovered,empty');
  await preview.ready;
  await shoot(page, 'empty-with-notices-light', { action: async () => sleep(500) });
  await shoot(page, 'tracker-gone-dark', {
    dark: true,
    action: async () => {
      await preview.stop();
      await sleep(16_000);
    },
  });
} finally {
  await preview.stop().catch(() => {});
  await page.close();
}
console.log(`screenshots in ${outDir}`);
