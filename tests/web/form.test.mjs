// The form view on a phone, in Debian's headless chromium: the fields typed
// as a user would, the figures in the table against those of the native
// build's `vist --json` on the same answer lines and tables; what is kept
// when the core comes late; the view switch; offline.
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startSite } from './browser.mjs';
import { nativeJson, repoRoot, siteDir, tablesFolder, TABLE_NAMES } from './core_helper.mjs';

const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const outDir = process.env.VIST_WEB_OUT ?? path.join(repoRoot, 'build-web');
const demoDir = path.join(repoRoot, 'examples');

let site;
let page;

before(async () => {
  site = await startSite(siteDir);
  page = await site.browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.setViewport(PHONE);
});

after(async () => {
  await site?.close();
});

async function open() {
  await page.goto(site.url, { waitUntil: 'load' });
  await page.evaluate(() => window.vist.ready);
  await page.evaluate(() => window.vist.settled());
}

// Types `text` into the field `id` as a user would: a tap, the old text
// selected and typed over.
async function fill(id, text) {
  await page.tap(`#${id}`);
  await page.$eval(`#${id}`, (field) => field.select());
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.type(text);
}

async function answer({ pN, pN2, kkk, system, contract }) {
  await fill('p-n', pN);
  await fill('p-n2', pN2);
  await fill('kkk', kkk);
  await page.select('#system', system);
  await page.select('#contract', contract);
  // The last field's own pause, then the figures.
  await page.evaluate(() => window.vist.settled());
}

// The table as shown: per group of rows, its players and whist, and per
// row the contract (with the mark of the entered one) and the five texts.
const shownTable = () =>
  page.$$eval('#figures tbody', (bodies) =>
    bodies.map((body) => ({
      players: Number(body.dataset.players),
      whist: body.dataset.whist,
      rows: [...body.querySelectorAll('tr:not(.group)')].map((tr) => [
        tr.classList.contains('entered'),
        tr.querySelector('th').textContent,
        ...[...tr.querySelectorAll('td')].map((td) => td.textContent),
      ]),
    })),
  );

// The same from the native build's document.
function expectedTable(record) {
  const entered = 6 + record.contract_row;
  const names = ['p_check', 'mo_n1', 'k_whist', 'p_n2_prime', 'mo_n'];
  return record.passes.flatMap((pass) =>
    ['responsible', 'half_responsible'].map((whist) => ({
      players: pass.players,
      whist,
      rows: pass.rows.map((row) => [
        row.contract === entered,
        row.contract === entered ? `▶ ${row.contract} (your contract)` : String(row.contract),
        ...names.map((name) => row[whist][name].shown.trim()),
      ]),
    })),
  );
}

// Where the native build names a table file with its folder, the page has
// only the name.
function withoutFolder(record) {
  const error = record.end?.error;
  if (error?.path) error.path = path.basename(error.path);
  return record;
}

test('the form on a phone gives the figures of vist --json for the same answers', async () => {
  await open();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.view), 'form', 'the form on a narrow screen');
  const cases = [
    // fields, the dialogue's lines for the same answers
    [{ pN: '0,3', pN2: '0,2', kkk: '0', system: '1', contract: '9' }, '0.3 0.2 0\n1 9\n'],
    [{ pN: '0.35', pN2: '0.15', kkk: '0', system: '2', contract: '7' }, '0.35 0.15 0\n2 7\n'],
    [{ pN: ' 0.3', pN2: '', kkk: '0,25 ', system: '3', contract: '8' }, '0.3,,0.25\n3 8\n'],
    [{ pN: '', pN2: '0.2', kkk: '0.1', system: '1', contract: '10' }, ',0.2,0.1\n1 10\n'],
  ];
  for (const [fields, lines] of cases) {
    await answer(fields);
    const native = JSON.parse(nativeJson(lines, demoDir));
    const what = JSON.stringify(fields);
    assert.deepEqual(await page.evaluate(() => window.vist.lastRecord()), native, what);
    assert.deepEqual(await shownTable(), expectedTable(native), what);
    const status = await page.$eval('#form-status', (e) => e.textContent);
    assert.ok(status.includes(`KKK used: ${native.kkk_used}`), `${what}: ${status}`);
    assert.equal(await page.$eval('#form-error', (e) => e.hidden), true, what);
  }
  await page.screenshot({ path: path.join(outDir, 'web-form.png'), fullPage: true });

  // Read at 390 px without zoom or sideways scrolling, in type of 14 px or more.
  const layout = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth,
    width: document.documentElement.clientWidth,
    smallest: Math.min(...[...document.querySelectorAll('#figures td, #figures th')].map((e) => parseFloat(getComputedStyle(e).fontSize))),
  }));
  assert.equal(layout.scroll, layout.width, 'no sideways scrolling');
  assert.ok(layout.smallest >= 14, `text of ${layout.smallest} px`);
});

test('a run-time error shows in words in place of the table, naming the table file to fix', async () => {
  await open();
  // A zero divisor: (1 - KKK) - p(n+2) = 0.
  await answer({ pN: '0.3', pN2: '0.5', kkk: '0.5', system: '1', contract: '9' });
  assert.deepEqual(await page.evaluate(() => window.vist.lastRecord()), JSON.parse(nativeJson('0.3 0.5 0.5\n1 9\n', demoDir)));
  assert.equal(await page.$eval('#figures', (e) => e.hidden), true);
  assert.match(await page.$eval('#form-error', (e) => e.textContent), /error 11 \(division by zero\)\. The answers/);

  // A table file cut short, loaded through the file input.
  const tables = new Map(TABLE_NAMES.map((name) => [name, readFileSync(path.join(demoDir, name))]));
  const rows = tables.get('3S4.DAT').toString('latin1').split('\n');
  tables.set('3S4.DAT', Buffer.from(rows.slice(0, 2).join('\n') + '\n', 'latin1'));
  const dir = tablesFolder(tables);
  try {
    await answer({ pN: '0.3', pN2: '0.2', kkk: '0', system: '1', contract: '9' });
    const input = await page.$('#table-files');
    await input.uploadFile(path.join(dir, '3S4.DAT'));
    await page.waitForFunction(() => window.vist.lastRecord()?.end.how === 'error');
    const native = withoutFolder(JSON.parse(nativeJson('0.3 0.2 0\n1 9\n', dir)));
    assert.deepEqual(await page.evaluate(() => window.vist.lastRecord()), native);
    const words = await page.$eval('#form-error', (e) => (e.hidden ? '' : e.textContent));
    assert.match(words, /error 62 \(input past end of file\) in the table file 3S4\.DAT\. Fix 3S4\.DAT/);
    await page.screenshot({ path: path.join(outDir, 'web-form-error.png'), fullPage: true });
  } finally {
    await page.click('#demo-tables');
    rmSync(dir, { recursive: true, force: true });
  }
});

test('answers typed before the core has come are kept and calculated once it comes', async () => {
  const context = await site.browser.createBrowserContext();
  const fresh = await context.newPage();
  try {
    await fresh.setViewport(PHONE);
    await fresh.setRequestInterception(true);
    let release;
    const held = new Promise((resolve) => (release = resolve));
    fresh.on('request', (request) => {
      if (request.url().endsWith('/vist.wasm')) held.then(() => request.continue());
      else request.continue();
    });
    await fresh.goto(site.url, { waitUntil: 'domcontentloaded' });
    await fresh.waitForFunction(() => window.vist?.formReadyMs != null);
    await fresh.tap('#p-n');
    await fresh.$eval('#p-n', (field) => field.select());
    await fresh.keyboard.type('0,25');
    await fresh.keyboard.press('Enter'); // on to the next field
    assert.equal(await fresh.evaluate(() => document.activeElement.id), 'p-n2');
    assert.equal(await fresh.evaluate(() => window.vist.lastRecord()), null, 'no figures without the core');
    release();
    await fresh.waitForFunction(() => window.vist.lastRecord() !== null);
    await fresh.evaluate(() => window.vist.settled());
    assert.equal(await fresh.evaluate(() => window.vist.lastRecord().answers.p_n), 0.25);
    assert.equal(await fresh.evaluate(() => document.getElementById('p-n').value), '0,25', 'the field as typed');
  } finally {
    await context.close();
  }
});

test('the view switch is remembered; a phone held sideways gets the screen, whole', async () => {
  await open();
  await page.tap('#views button[data-view="screen"]');
  await page.waitForFunction(() => window.vist.running);
  assert.equal(await page.$eval('#form-view', (e) => getComputedStyle(e).display), 'none');
  await open();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.view), 'screen', 'remembered');
  await page.tap('#views button[data-view="form"]');
  await open();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.view), 'form');

  // Sideways, with nothing remembered: wide enough for the classic screen,
  // which then fits the height as well as the width.
  await page.evaluate(() => localStorage.clear());
  await page.setViewport({ ...PHONE, width: 844, height: 390 });
  try {
    await open();
    await page.waitForFunction(() => window.vist.running && window.vist.screenText().startsWith('ВВЕДИТЕ'));
    const box = await page.evaluate(() => {
      const r = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, right: r.right, height: window.innerHeight, width: window.innerWidth };
    });
    assert.ok(box.top >= 0 && box.bottom <= box.height, `screen from ${box.top} to ${box.bottom} px of ${box.height}`);
    assert.ok(box.right <= box.width, `screen to ${box.right} px of ${box.width}`);
    await page.screenshot({ path: path.join(outDir, 'web-landscape.png') });
  } finally {
    await page.setViewport(PHONE);
  }
});

test('once loaded, the form view works offline', async () => {
  await open();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  try {
    await open();
    await answer({ pN: '0.3', pN2: '0.2', kkk: '0', system: '2', contract: '10' });
    assert.deepEqual(await page.evaluate(() => window.vist.lastRecord()), JSON.parse(nativeJson('0.3 0.2 0\n2 10\n', demoDir)));
  } finally {
    await page.setOfflineMode(false);
  }
});

test('the manifest: valid JSON with the names, icons, colours and start of an installable app', async () => {
  await open();
  const href = await page.$eval('link[rel="manifest"]', (link) => link.href);
  const response = await fetch(href);
  assert.equal(response.status, 200);
  const manifest = JSON.parse(await response.text());
  for (const field of ['name', 'short_name', 'start_url', 'theme_color', 'background_color'])
    assert.ok(manifest[field], field);
  assert.equal(manifest.display, 'standalone');
  const icons = new Map(manifest.icons.map((icon) => [icon.sizes, icon]));
  assert.equal(icons.get('any').type, 'image/svg+xml');
  for (const size of [192, 512]) {
    const icon = icons.get(`${size}x${size}`);
    assert.equal(icon.type, 'image/png');
    const png = Buffer.from(await (await fetch(new URL(icon.src, href))).arrayBuffer());
    // The PNG's own header: its width and height.
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], icon.src);
  }
  const favicon = await page.$eval('link[rel="icon"]', (link) => link.href);
  assert.equal((await fetch(favicon)).headers.get('content-type'), 'image/svg+xml');
  assert.equal((await fetch(new URL(manifest.start_url, href))).status, 200);
});
