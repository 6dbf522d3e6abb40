// The time from navigation to the Overview's first chart, in the system's
// headless Chromium against the real tracker on two years of generated
// history, with the browser's cache cold and then warm; and the main bundle
// as the tracker serves it.
//
//   KELVO_BINARY=<kelvo> KELVO_E2E_HISTORY=<kelvo-e2e-history> node bench/first-chart.mjs [--runs N]
//
// Targets: the first chart under 1 s cold; the main bundle within the build's
// budget. A missed target is reported, not an error.
import { cpus, loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { CHROMIUM, eventually, haveChromium, launchBrowser, makeHome, newContext, signIn, Tracker, utcDate } from '../e2e/harness.mjs';

const DAYS = 730;
const COLD_TARGET_MS = 1000;
const ROLLUP_PATIENCE_MS = 120_000;
const USAGE = 'usage: KELVO_BINARY=<kelvo> KELVO_E2E_HISTORY=<kelvo-e2e-history> node bench/first-chart.mjs [--runs N]';

/**
 * Installed in every document before its own scripts. The chart is drawn
 * when its first column with time appears in the Overview (a column gets its
 * label only when it has time, so an empty chart shown while the data is on
 * its way does not count). A MutationObserver sees that right after React
 * commits it, before the frame is painted, and marks the chart's scale label
 * for Element Timing: that text appears in the same commit as the columns
 * (it is empty while no column has time), so the browser's own report of its
 * first paint is the paint of the columns. The report gives the end of the
 * frame's paint and its presentation, when the frame reached the screen; the
 * target is judged on the presentation. All times are from the navigation's
 * start. Watching from outside keeps measuring code out of the application.
 */
function watchFirstChart() {
  const loads = (window.kelvoFirstChart = {});
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.identifier !== 'kelvo-first-chart') continue;
      loads.painted = entry.paintTime ?? entry.renderTime;
      loads.shown = entry.presentationTime ?? entry.renderTime;
    }
  }).observe({ type: 'element', buffered: true });
  const observer = new MutationObserver(() => {
    const chart = document.querySelector('.overview-chart');
    if (!chart?.querySelector('.chart-column[aria-label]')) return;
    observer.disconnect();
    loads.committed = performance.now();
    chart.querySelector('.chart-axis span').setAttribute('elementtiming', 'kelvo-first-chart');
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['aria-label'] });
}

/** Milliseconds from the navigation's start to each step of the load, read in the page once the chart is shown. */
function stepsOfLoad(mainScript) {
  const nav = performance.getEntriesByType('navigation')[0];
  const resources = performance.getEntriesByType('resource');
  const script = resources.find((r) => new URL(r.name).pathname === `/${mainScript}`);
  const dashboard = resources.find((r) => new URL(r.name).pathname === '/api/dashboard');
  return {
    'page received': nav.responseEnd,
    'main script received': script?.responseEnd ?? NaN,
    'dashboard asked': dashboard?.startTime ?? NaN,
    'dashboard answered': dashboard?.responseEnd ?? NaN,
    'chart in the page': window.kelvoFirstChart.committed,
    'chart painted': window.kelvoFirstChart.painted,
    'chart on screen': window.kelvoFirstChart.shown,
  };
}

async function timeLoad(page, navigate, mainScript) {
  await navigate();
  try {
    await page.waitForFunction(() => window.kelvoFirstChart?.shown !== undefined, null, { polling: 100 });
  } catch (err) {
    throw new Error(`the Overview's chart never reached the screen (has its markup changed?): ${err.message}`);
  }
  return page.evaluate(stepsOfLoad, mainScript);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const ms = (x) => `${Number.isNaN(x) ? '-' : Math.round(x)}`.padStart(6);
const verdict = (met) => (met ? 'met' : 'MISSED');

/** The build's own measure, applied to the page and files the tracker serves. */
async function mainBundle(request, origin) {
  const { runnerImport } = await import('vite');
  const { module: sizes } = await runnerImport(fileURLToPath(new URL('../dev/bundleSize.ts', import.meta.url)), {
    configFile: false,
    logLevel: 'silent',
  });
  const page = await request.get(`${origin}/`);
  const first = sizes.firstLoaded(await page.text());
  let bytes = 0;
  for (const path of first) bytes += sizes.gzipSize(await (await request.get(`${origin}/${path}`)).body());
  return {
    mainScript: first.find((path) => path.endsWith('.js')),
    line: `${sizes.describeMain(bytes, sizes.MAIN_BUNDLE_BUDGET)}: ${verdict(bytes <= sizes.MAIN_BUNDLE_BUDGET)}`,
  };
}

/**
 * Signs in once and waits for the tracker's start-up roll-up of the history's
 * raw hours. The history ends at the current hour, whose predecessor stays
 * raw by design, so samples remain pending; the roll-up's time in the health
 * report (set when a roll-up has finished since the start) marks the end.
 */
async function session(browser, tracker) {
  const { context } = await signIn(browser, tracker);
  try {
    await eventually(async () => {
      const health = await (await context.request.get(`${tracker.origin}/api/health`)).json();
      if (health.last_rollup_ts === undefined) throw new Error(`the start-up roll-up is unfinished: ${JSON.stringify(health)}`);
    }, ROLLUP_PATIENCE_MS);
    return { state: await context.storageState(), bundle: await mainBundle(context.request, tracker.origin) };
  } finally {
    await context.close();
  }
}

async function measure(runs) {
  console.log(`generating ${DAYS} days of history ...`);
  const data = await makeHome(DAYS);
  const tracker = new Tracker(data);
  let browser;
  try {
    await tracker.start();
    browser = await launchBrowser();
    const { state, bundle } = await session(browser, tracker);
    // The day of the history's last hour: today, but for the first hour after midnight.
    const url = `${tracker.origin}/#tab=overview&range=daily&date=${utcDate(data.end - 3600)}`;
    const cold = [];
    const warm = [];
    for (let i = 0; i < runs; ++i) {
      // A new context has an empty cache and no open connections; the session comes along.
      const context = await newContext(browser, { storageState: state });
      try {
        await context.addInitScript(watchFirstChart);
        const page = await context.newPage();
        cold.push(await timeLoad(page, () => page.goto(url, { waitUntil: 'commit' }), bundle.mainScript));
        warm.push(await timeLoad(page, () => page.reload({ waitUntil: 'commit' }), bundle.mainScript));
      } finally {
        await context.close();
      }
    }
    return { cold, warm, bundle };
  } finally {
    await browser?.close();
    await tracker.stop();
    data.remove();
  }
}

function report({ cold, warm, bundle }, runs) {
  const onScreen = (loads) => loads.map((l) => l['chart on screen']);
  console.log(`\nthe Overview's first chart, ${DAYS} days of history, ${runs} loads each`);
  // Other work on the machine slows every step; the figures mean little when it is busy.
  console.log(`machine load: ${loadavg()[0].toFixed(1)} (one-minute average, this benchmark included) on ${cpus().length} cores`);
  console.log('medians, ms from the navigation\'s start    cold   warm');
  for (const step of Object.keys(cold[0])) {
    const of = (loads) => ms(median(loads.map((l) => l[step])));
    console.log(`  ${step.padEnd(38)} ${of(cold)} ${of(warm)}`);
  }
  const coldMedian = median(onScreen(cold));
  console.log(`\ncold: median ${ms(coldMedian)} ms, worst ${ms(Math.max(...onScreen(cold)))} ms`);
  console.log(`warm: median ${ms(median(onScreen(warm)))} ms, worst ${ms(Math.max(...onScreen(warm)))} ms`);
  console.log(`\ntargets:\n  first chart cold < ${COLD_TARGET_MS} ms (median): ${verdict(coldMedian < COLD_TARGET_MS)}`);
  console.log(`  ${bundle.line}`);
}

function runsOption(args) {
  if (args.length === 0) return 7;
  const runs = Number(args[1]);
  return args.length === 2 && args[0] === '--runs' && Number.isInteger(runs) && runs > 0 ? runs : null;
}

const runs = runsOption(process.argv.slice(2));
if (runs === null || !process.env.KELVO_BINARY || !process.env.KELVO_E2E_HISTORY) {
  console.error(USAGE);
  process.exit(2);
}
if (!haveChromium) {
  console.log(`no Chromium at ${CHROMIUM}: the first-chart benchmark is skipped`);
} else {
  try {
    report(await measure(runs), runs);
  } catch (err) {
    console.error(`first-chart: ${err.stack ?? err}`);
    process.exit(1);
  }
}
