// The page's figures, measured in Debian's headless chromium on the built
// site from a local server, and printed as a markdown table:
//
//   node web/tools/measure.mjs [--site DIR] [--loads N]
//
// First visits under the usual mobile profile (the processor slowed 4
// times, 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip), each in a
// fresh browser context (no cache, no service worker), the median of N
// (5): the form ready to type in at a phone's size, the classic screen's
// first question at a desktop's; the bytes on the wire of such a visit,
// until it is ready (as the browser counts them) and in all (as the server
// sent them: the service worker's offline copy too).
// Unthrottled: a recalculation of the form after an edit, and the Explore
// panel's charts redrawn after a slider moves, the medians of 21.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { startSite } from '../../tests/web/browser.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { values } = parseArgs({ options: { site: { type: 'string' }, loads: { type: 'string' } } });
const siteDir = values.site ?? path.join(repo, 'build-web/site');
const loads = Number(values.loads ?? 5);

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 800 };
const MOBILE_NETWORK = { download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 };
const CPU_SLOWDOWN = 4;

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
const ms = (time) => `${Math.round(time)} ms`;

// One first visit: { ready (ms), readyBytes, allBytes, encoding }.
async function firstVisit(site, viewport, readyWhen) {
  const context = await site.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(viewport);
    await page.emulateCPUThrottling(CPU_SLOWDOWN);
    await page.emulateNetworkConditions(MOBILE_NETWORK);
    let encoding = '';
    page.on('response', (response) => {
      if (response.url().endsWith('/vist.wasm')) encoding = response.headers()['content-encoding'] ?? 'none';
    });
    const before = site.bytesSent();
    await page.goto(site.url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(readyWhen, { timeout: 60000, polling: 50 });
    const ready = await page.evaluate(readyWhen);
    // What had come by then, as the browser counts it (headers and bodies;
    // for the core, which is compiled as it streams in, chromium counts the
    // headers only, so its body is counted as it came).
    const readyBytes = await page.evaluate(
      (by) =>
        [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
          .filter((entry) => entry.responseEnd <= by)
          .reduce((sum, entry) => sum + Math.max(entry.transferSize, entry.encodedBodySize), 0),
      ready,
    );
    // The rest of the visit: the core, the service worker and its copy.
    await page.evaluate(() => window.vist.ready);
    await page.evaluate(() => navigator.serviceWorker?.ready);
    await page.waitForNetworkIdle({ idleTime: 1000, timeout: 60000 });
    return { ready, readyBytes, allBytes: site.bytesSent() - before, encoding };
  } finally {
    await context.close();
  }
}

async function visits(site, viewport, readyWhen) {
  const list = [];
  for (let i = 0; i < loads; i += 1) list.push(await firstVisit(site, viewport, readyWhen));
  return {
    ready: median(list.map((v) => v.ready)),
    max: Math.max(...list.map((v) => v.ready)),
    readyBytes: median(list.map((v) => v.readyBytes)),
    allBytes: median(list.map((v) => v.allBytes)),
    encoding: list[0].encoding,
  };
}

// A recalculation after an edit of p(n): the run through the core and the
// table rebuilt, as the page times it.
async function recalculation(site) {
  const page = await site.browser.newPage();
  try {
    await page.setViewport(PHONE);
    await page.goto(site.url, { waitUntil: 'load' });
    await page.evaluate(() => window.vist.ready);
    const times = [];
    for (let i = 0; i < 21; i += 1) {
      await page.$eval('#p-n', (field, value) => {
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }, `0.${10 + i}`);
      await page.evaluate(() => window.vist.settled());
      times.push(await page.evaluate(() => window.vist.recalculationMs));
    }
    return median(times);
  } finally {
    await page.close();
  }
}

// The Explore panel: from a slider's input to the four charts of 101
// points redrawn, as the page times it; the median of 21 moves.
async function exploreRedraw(site) {
  const page = await site.browser.newPage();
  try {
    await page.setViewport(DESKTOP);
    await page.goto(site.url, { waitUntil: 'load' });
    await page.evaluate(() => window.vist.ready);
    await page.evaluate(() => window.vist.showView('explore'));
    await page.evaluate(() => window.vist.exploreReady());
    const times = [];
    for (let i = 0; i < 21; i += 1) {
      await page.$eval('#explore-p-n2', (slider, value) => {
        slider.value = String(value);
        slider.dispatchEvent(new Event('input', { bubbles: true }));
      }, 10 + i);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      times.push(await page.evaluate(() => window.vist.exploreRedrawMs));
    }
    return median(times);
  } finally {
    await page.close();
  }
}

const site = await startSite(siteDir);
try {
  const phone = await visits(site, PHONE, () => window.vist?.formReadyMs ?? null);
  const phoneFigures = await visits(site, PHONE, () => window.vist?.figuresMs ?? null);
  const desktop = await visits(site, DESKTOP, () => window.vist?.firstQuestionMs ?? null);
  const recalc = await recalculation(site);
  const redraw = await exploreRedraw(site);
  const met = (value, target) => (value <= target ? 'met' : 'missed');
  const rows = [
    ['phone, 390×844: the form ready to type in', `${ms(phone.ready)} (${ms(phone.max)})`, `1.0 s: ${met(phone.ready, 1000)}`],
    ['phone: its first figures shown (the core in)', `${ms(phoneFigures.ready)} (${ms(phoneFigures.max)})`, ''],
    ['desktop, 1280×800: the classic first question painted', `${ms(desktop.ready)} (${ms(desktop.max)})`, `2.0 s: ${met(desktop.ready, 2000)}`],
    ['phone: bytes on the wire until the form is ready', kb(phone.readyBytes), ''],
    ['phone: bytes on the wire of the whole first visit (with the offline copy)', kb(phone.allBytes), ''],
    ['desktop: bytes on the wire until the first question', kb(desktop.readyBytes), ''],
    ['desktop: bytes on the wire of the whole first visit (with the offline copy)', kb(desktop.allBytes), ''],
    ['a recalculation after an edit, unthrottled (median of 21)', `${recalc.toFixed(1)} ms`, `16 ms: ${met(recalc, 16)}`],
    ['Explore: a slider moved to the four charts of 101 points redrawn, unthrottled (median of 21)', `${redraw.toFixed(1)} ms`, `16 ms: ${met(redraw, 16)}`],
  ];
  console.log('| measure (median of ' + loads + ' first visits, max in brackets) | vist | target |');
  console.log('|---|---|---|');
  for (const row of rows) console.log(`| ${row.join(' | ')} |`);
  console.log('');
  console.log(`Compression of the core as the browser took it: ${phone.encoding}.`);
} finally {
  await site.close();
}
