// The dashboard in real headless Chromium against the real tracker, on two
// weeks of generated history: sign-in, the views against the API's answers,
// filters, the tracker going away and coming back, and a lost session.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import {
  eventually,
  formatDuration,
  haveChromium,
  launchBrowser,
  makeHome,
  nonEmpty,
  screenshots,
  signIn,
  Tracker,
  utcDate,
} from './harness.mjs';

const skip = haveChromium ? false : 'no Chromium at /usr/bin/chromium';
const TEST = { timeout: 300_000 };

const categoriesOf = (b) => b.productive + b.neutral + b.distracting + b.personal;

const BUCKETS = { daily: 'hour', weekly: 'dow', monthly: 'dom', yearly: 'month' };

/** The next answer the page gets from GET /api/dashboard for the server tab `tab` (and the bucket, if given). */
function nextDashboard(page, tab, bucket) {
  return page.waitForResponse((r) => {
    const query = new URL(r.url()).searchParams;
    return (
      new URL(r.url()).pathname === '/api/dashboard' &&
      query.get('tab') === tab &&
      (!bucket || query.get('bucket') === bucket) &&
      r.ok()
    );
  });
}

/** The same request again, sent with the page's own session cookie. */
async function askApi(context, response) {
  const answer = await context.request.get(response.url());
  assert.equal(answer.status(), 200, `${response.url()}: ${await answer.text()}`);
  return answer.json();
}

/** Shows a view through the address's hash, as a bookmark or reload would, and waits for its data. */
async function showView(page, origin, tab, serverTab, granularity, date) {
  const answer = nextDashboard(page, serverTab, BUCKETS[granularity]);
  await page.goto(`${origin}/#tab=${tab}&range=${granularity}&date=${date}`);
  return answer;
}

async function textOf(locator) {
  return (await locator.textContent())?.trim();
}

describe('dashboard in the browser', { skip }, () => {
  let browser;
  let data;
  let tracker;
  let context;
  let page;
  let yesterday;

  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  beforeEach(async () => {
    data = await makeHome(14);
    // A whole day of history, whatever the hour the tests run at.
    yesterday = utcDate(Math.floor(data.end / 86400) * 86400 - 86400);
    tracker = new Tracker(data);
    await tracker.start();
    ({ context, page } = await signIn(browser, tracker));
  });
  afterEach(async () => {
    await context?.close();
    const status = await tracker?.stop();
    data?.remove();
    assert.deepEqual(status, { code: 0, signal: null }, 'the tracker stops cleanly on SIGTERM');
  });

  test('signing in lands on the Overview, whose totals are the API\'s', TEST, async () => {
    assert.ok(nonEmpty(join(data.home, 'opened')), 'the first launch recorded its opening instead of a browser');
    assert.equal(new URL(page.url()).pathname, '/');
    await page.getByRole('tab', { name: 'Overview', selected: true }).waitFor();

    const answer = await showView(page, tracker.origin, 'overview', 'overview', 'weekly', yesterday);
    await eventually(async () => {
      const api = await askApi(context, answer);
      const total = api.buckets.reduce((sum, b) => sum + categoriesOf(b), 0);
      assert.ok(total > 0, 'the week holds generated activity');
      assert.equal(await textOf(page.locator('.pulse-total strong')), formatDuration(total));
      const productive = api.buckets.reduce((sum, b) => sum + b.productive, 0);
      await page.getByLabel(new RegExp(`^Productive: ${formatDuration(productive)}, `)).waitFor({ timeout: 1000 });
    });
    await screenshots(page, 'overview');
  });

  test('tabs and granularities show what the API answers; a column drills down', TEST, async () => {
    await showView(page, tracker.origin, 'overview', 'overview', 'weekly', yesterday);

    let answer = nextDashboard(page, 'apps', 'dow');
    await page.getByRole('tab', { name: 'By App' }).click();
    await page.getByRole('tab', { name: 'By App', selected: true }).waitFor();
    const response = await answer;
    await eventually(async () => {
      const api = await askApi(context, response);
      const rows = api.summary.filter((s) => s.seconds > 0).sort((a, b) => b.seconds - a.seconds || a.app.localeCompare(b.app));
      assert.ok(rows.length > 1, 'the week holds several applications');
      const top = page.locator('.entity').first();
      assert.equal(await textOf(top.locator('.entity-label')), rows[0].title || rows[0].app);
      assert.equal(await textOf(top.locator('.entity-time')), formatDuration(rows[0].seconds));
      const total = rows.reduce((sum, s) => sum + s.seconds, 0);
      assert.equal(await textOf(page.locator('.entity-total .entity-time')), formatDuration(total));
    });
    assert.equal(await page.locator('.chart-column').count(), 7);
    await screenshots(page, 'by-app-week');

    for (const [name, serverTab, shot] of [
      ['By Website', 'websites', 'by-website-week'],
      ['By Category', 'categories', 'by-category-week'],
      ['By Tag', 'tags', 'by-tag-week'],
    ]) {
      answer = nextDashboard(page, serverTab);
      await page.getByRole('tab', { name }).click();
      await answer;
      await page.getByRole('tab', { name, selected: true }).waitFor();
      await page.locator('.entity').first().waitFor();
      await screenshots(page, shot);
    }

    // Each granularity asks for its own buckets.
    answer = nextDashboard(page, 'tags', 'dom');
    await page.getByRole('button', { name: 'Month', exact: true }).click();
    await answer;
    const [year, month] = yesterday.split('-').map(Number);
    const daysInMonth = new Date(Date.UTC(year, month, 0)).getUTCDate();
    await eventually(async () => assert.equal(await page.locator('.chart-column').count(), daysInMonth));
    await screenshots(page, 'by-tag-month');

    answer = nextDashboard(page, 'tags', 'dow');
    await page.getByRole('button', { name: 'Week', exact: true }).click();
    await answer;
    await eventually(async () => assert.equal(await page.locator('.chart-column').count(), 7));

    // Yesterday's column of the week opens that day.
    const weekday = new Date(`${yesterday}T00:00:00Z`).getUTCDay();
    answer = nextDashboard(page, 'tags', 'hour');
    await page.locator('.chart-column').nth(weekday).click();
    await answer;
    await page.getByRole('button', { name: 'Day', exact: true, pressed: true }).waitFor();
    await eventually(async () => {
      assert.equal(await page.locator('.chart-column').count(), 24);
      assert.match(new URL(page.url()).hash, new RegExp(`date=${yesterday}`));
    });
    await screenshots(page, 'by-tag-day');
  });

  test('a list hides an entry, solos one and shows all again', TEST, async () => {
    const response = await showView(page, tracker.origin, 'byApp', 'apps', 'weekly', yesterday);
    const api = await askApi(context, response);
    const rows = api.summary.filter((s) => s.seconds > 0).sort((a, b) => b.seconds - a.seconds || a.app.localeCompare(b.app));
    const total = rows.reduce((sum, s) => sum + s.seconds, 0);
    const entries = page.locator('.entity');
    const totalTime = page.locator('.entity-total .entity-time');
    await eventually(async () => assert.equal(await textOf(totalTime), formatDuration(total)));

    const label = rows[0].title || rows[0].app;
    await page.getByRole('button', { name: `Hide ${label} from the chart` }).click();
    await page.getByRole('button', { name: `Show ${label} in the chart`, pressed: false }).waitFor();
    await eventually(async () => assert.equal(await textOf(totalTime), formatDuration(total - rows[0].seconds)));
    assert.equal(await entries.first().locator('.entity-share').textContent(), '—');
    await screenshots(page, 'by-app-hidden');

    // Alt-click on the tallest segment of the chart keeps only its entry.
    const segments = page.locator('.chart-segment');
    const heights = await segments.evaluateAll((els) => els.map((e) => e.getBoundingClientRect().height));
    await segments.nth(heights.indexOf(Math.max(...heights))).click({ modifiers: ['Alt'] });
    await eventually(async () => {
      assert.equal(await page.locator('.entity .visibility[aria-pressed="true"]').count(), 1);
      assert.equal(await page.locator('.entity.is-hidden').count(), rows.length - 1);
    });
    await screenshots(page, 'by-app-solo');

    await page.getByRole('button', { name: 'Show all apps in the chart' }).click();
    await eventually(async () => {
      assert.equal(await page.locator('.entity.is-hidden').count(), 0);
      assert.equal(await textOf(totalTime), formatDuration(total));
    });
  });

  test('a stopped tracker shows the not-running notice until it runs again', TEST, async () => {
    await showView(page, tracker.origin, 'overview', 'overview', 'weekly', yesterday);
    const notice = page.getByRole('alert').filter({ hasText: 'Kelvo is not running' });
    assert.deepEqual(await tracker.stop(), { code: 0, signal: null });
    // The next poll (every 15 s) finds it gone.
    await notice.waitFor({ timeout: 60_000 });
    const totalBefore = await textOf(page.locator('.pulse-total strong'));
    assert.notEqual(totalBefore, '0s', 'the last data stays on screen');
    await screenshots(page, 'not-running');

    await tracker.start();
    await notice.waitFor({ state: 'detached', timeout: 60_000 });
    assert.equal(await textOf(page.locator('.pulse-total strong')), totalBefore);
    await page.getByRole('tab', { name: 'Overview', selected: true }).waitFor();
  });

  test('a lost session reloads the page once, onto the sign-in page', TEST, async () => {
    await showView(page, tracker.origin, 'overview', 'overview', 'weekly', yesterday);
    let loads = 0;
    page.on('load', () => {
      loads += 1;
    });
    await context.clearCookies();
    // Switching tabs refreshes the catalog and asks for the new tab's data.
    await page.getByRole('tab', { name: 'By Category' }).click();
    await page.getByRole('heading', { name: 'This dashboard is private' }).waitFor();
    assert.equal(loads, 1);
    assert.equal(await page.getByRole('tab').count(), 0);
    await screenshots(page, 'signed-out');
  });
});
