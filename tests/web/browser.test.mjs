// The site in a real browser: Debian's chromium, headless, loading the built
// site from a local static server. Table files go in through the file input,
// the answers are typed into the screen, and the screen's text is compared
// with the golden screens. Screenshots are kept in build-web/.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from '../../web/tools/serve.mjs';
import { launchBrowser } from './browser.mjs';
import { golden, repoRoot, siteDir, TABLE_NAMES } from './core_helper.mjs';

const outDir = process.env.VIST_WEB_OUT ?? path.join(repoRoot, 'build-web');
const FIRST_QUESTION = 'ВВЕДИТЕ p(n), p(n+2) И KKK';

let server;
let chromium;
let page;
let files; // a folder of table files with the names the user would pick

before(async () => {
  server = await serve(siteDir);
  chromium = await launchBrowser();
  files = mkdtempSync(path.join(os.tmpdir(), 'vist-tables-'));
  // The golden tables under names in lower case, and a 3S4.DAT cut short.
  for (const name of TABLE_NAMES)
    copyFileSync(path.join(repoRoot, 'tests/golden/tables', name), path.join(files, name.toLowerCase()));
  const rows = readFileSync(path.join(repoRoot, 'tests/golden/tables/3S4.DAT'), 'latin1').split('\n');
  writeFileSync(path.join(files, '3S4.DAT'), rows.slice(0, 2).join('\n') + '\n', 'latin1');
  page = await chromium.browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  page.on('pageerror', (error) => console.error('page error:', error.message));
});

after(async () => {
  await chromium?.close();
  await server?.close();
  if (files) rmSync(files, { recursive: true, force: true });
});

const screenText = () => page.evaluate(() => window.vist.screenText());

async function open() {
  await page.goto(server.url, { waitUntil: 'load' });
  await waitForFirstQuestion();
}

async function waitForFirstQuestion() {
  await page.waitForFunction(
    (question) => window.vist?.running && window.vist.screenText() === question + '\n'.repeat(24),
    { timeout: 20000 },
    FIRST_QUESTION,
  );
}

// Types the answers into the screen and waits for the end of the run.
async function answer(typed) {
  await page.click('#screen');
  await page.keyboard.type(typed);
  await page.waitForFunction(() => !window.vist.running, { timeout: 20000 });
  await page.evaluate(() => window.vist.drawn());
  return page.evaluate(() => window.vist.lastRun);
}

async function loadTables(names) {
  const input = await page.$('#table-files');
  await input.uploadFile(...names.map((name) => path.join(files, name)));
  await page.waitForFunction(() => document.getElementById('tables-message').textContent !== '');
  return page.$eval('#tables-message', (e) => e.textContent);
}

const summary = () => page.$eval('#tables-summary', (e) => e.textContent);

test('the first question comes at once, on a first visit', async () => {
  const times = [];
  for (let i = 0; i < 5; i += 1) {
    // A context of its own each time: no cache, no service worker.
    const context = await chromium.browser.createBrowserContext();
    const fresh = await context.newPage();
    await fresh.goto(server.url, { waitUntil: 'load' });
    await fresh.waitForFunction(() => window.vist?.firstQuestionMs != null, { timeout: 20000 });
    times.push(await fresh.evaluate(() => window.vist.firstQuestionMs));
    await context.close();
  }
  times.sort((a, b) => a - b);
  // Generous against a slow machine: scripts/bench-web measures it.
  assert.ok(times[2] < 3000, `first question after ${times[2]} ms`);
});

test('a run on table files loaded through the file input matches the golden screen', async () => {
  await open();
  assert.match(await summary(), /^In use: the demo tables/);
  const message = await loadTables(TABLE_NAMES.map((name) => name.toLowerCase()));
  assert.equal(message, TABLE_NAMES.map((name) => `${name.toLowerCase()}: loaded (44 numbers: four rows of eleven).`).join(''));
  assert.equal(await summary(), 'In use: your tables.');

  const run = await answer('0.3 0.2 0\n1 9\n');
  assert.equal(run.how, 'normal');
  assert.equal(await screenText(), golden('contract9_system1.txt'));
  assert.equal(await page.evaluate(() => window.vist.shownText()), await screenText(), 'the terminal shows the screen');
  assert.equal(await page.$eval('#explanation', (e) => e.hidden), true);
  assert.equal(await page.$eval('#run-end', (e) => e.hidden), false);
  await page.screenshot({ path: path.join(outDir, 'web-report.png') });
});

test('Enter starts a new run; the second question asked again', async () => {
  await page.keyboard.press('Enter');
  await waitForFirstQuestion();
  const run = await answer('0.3 0.2 0\n4 7777777\n3 7\n');
  assert.equal(run.how, 'normal');
  assert.equal(await screenText(), golden('retry_system3.txt'));
});

test('a table file cut short: said when it is loaded; error 62 on the screen, its explanation under it', async () => {
  const message = await loadTables(['3S4.DAT']);
  assert.match(message, /^3S4\.DAT: loaded, but it holds 22 numbers, fewer than the 44 a run reads: row 3 \(contract 9\) has none of its 11; a run ends with error 62 \(input past end of file\)\.What the check found in 3S4\.DAT/);
  assert.equal(await page.$eval('#tables-message > .problem', (e) => e.querySelector('pre').textContent.includes('figures as read')), true);
  assert.equal(await summary(), 'In use: your tables.');
  await page.click('#new-run');
  await waitForFirstQuestion();
  const run = await answer('0.3 0.2 0\n1 9\n');
  assert.equal(run.how, 'runtime_error');
  const explanation = await page.$eval('#explanation', (e) => (e.hidden ? '' : e.textContent));
  assert.match(explanation, /^error 62 \(input past end of file: 3S4\.DAT\) at pgm-ctr: \d+$/);
  // Written where the cursor was when the row could not be read.
  const report = `Error 62  at pgm-ctr: ${explanation.match(/\d+$/)[0]}`;
  assert.ok((await screenText()).split('\n').some((line) => line.startsWith(report)), await screenText());
  assert.equal(await page.evaluate(() => window.vist.shownText()), await screenText());
  await page.screenshot({ path: path.join(outDir, 'web-error.png') });
});

test('loaded tables stay for the next visit until the demo tables are chosen again', async () => {
  await open();
  assert.equal(await summary(), 'In use: your tables.');
  await page.click('#demo-tables');
  await page.waitForFunction(() => document.getElementById('tables-summary').textContent.startsWith('In use: the demo'));
  assert.equal(await page.$eval('#demo-tables', (e) => e.hidden), true);
  await open();
  assert.match(await summary(), /^In use: the demo tables/);
  const run = await answer('0.3,0.2,0.25\n2 10\n');
  assert.equal(run.how, 'normal');
  assert.equal(await screenText(), golden('contract10_system2.txt'));
});

test('once loaded, the site works offline', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  try {
    await open();
    const run = await answer('0.3 0.2 0\n1 9\n');
    assert.equal(run.how, 'normal');
    assert.equal(await screenText(), golden('contract9_system1.txt'));
  } finally {
    await page.setOfflineMode(false);
  }
});

test('on a phone, switched to the screen, the screen fits the width', async () => {
  await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(server.url, { waitUntil: 'load' });
  await page.tap('#views button[data-view="screen"]');
  await waitForFirstQuestion();
  const { screen, viewport } = await page.evaluate(() => ({
    screen: document.querySelector('#screen .xterm-screen').getBoundingClientRect().width,
    viewport: document.documentElement.clientWidth,
  }));
  assert.ok(screen <= viewport, `screen ${screen} px in ${viewport} px`);
  assert.ok(screen > viewport * 0.8, `screen ${screen} px in ${viewport} px`);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport, 'no sideways scrolling');
  await answer('0.3 0.2 0\n1 9\n');
  assert.equal(await screenText(), golden('contract9_system1.txt'));
  await page.screenshot({ path: path.join(outDir, 'web-phone.png'), fullPage: true });
});
