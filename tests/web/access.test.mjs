// The page for every user, in Debian's headless chromium: axe-core finds
// nothing to fix in any state of either view; Tab leaves the screen both
// ways and every control shows its focus; the focus comes back after a file
// pick; a screen reader hears the dialogue; keys and Ctrl+C as a user types
// them.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startSite } from './browser.mjs';
import { golden, repoRoot, siteDir } from './core_helper.mjs';

const axeSource = createRequire(path.join(repoRoot, 'web/package.json')).resolve('axe-core/axe.min.js');
const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const FIRST_QUESTION = 'ВВЕДИТЕ p(n), p(n+2) И KKK';

let site;
let page;

before(async () => {
  site = await startSite(siteDir);
  page = await site.browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
});

after(async () => {
  await site?.close();
});

// Everything the live region says, from the start of each page.
const listening = new WeakSet();
async function listen(target) {
  if (listening.has(target)) return;
  listening.add(target);
  await target.evaluateOnNewDocument(() => {
    window.said = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('announcer');
      new MutationObserver(() => window.said.push(region.innerHTML)).observe(region, { childList: true, subtree: true, characterData: true });
    });
  });
}

async function open(viewport) {
  await listen(page);
  await page.setViewport(viewport);
  await page.goto(site.url, { waitUntil: 'load' });
  await page.evaluate(() => localStorage.clear());
  await page.evaluate(() => window.vist.ready);
}

const waitForQuestion = () =>
  page.waitForFunction((q) => window.vist.running && window.vist.screenText() === q + '\n'.repeat(24), { timeout: 20000 }, FIRST_QUESTION);

async function finish() {
  await page.waitForFunction(() => !window.vist.running, { timeout: 20000 });
  await page.evaluate(() => window.vist.drawn());
}

// axe-core's violations on the page as it stands, in a line each.
async function violations(state) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: axeSource });
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
  return found.map((line) => `${state}: ${line}`);
}

test('axe-core finds nothing on the classic screen: at the first question, after a run, an error and Ctrl+C', async () => {
  await open(DESKTOP);
  await waitForQuestion();
  const found = await violations('first question');
  await page.click('#screen');
  await page.keyboard.type('0.3 0.2 0\n1 9\n');
  await finish();
  found.push(...(await violations('report')));
  await page.keyboard.press('Enter');
  await waitForQuestion();
  await page.keyboard.type('0.3 0.5 0.5\n1 9\n');
  await finish();
  assert.equal(await page.evaluate(() => window.vist.lastRun.how), 'runtime_error');
  found.push(...(await violations('error')));
  await page.keyboard.press('Enter');
  await waitForQuestion();
  await page.keyboard.type('0.3');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await finish();
  found.push(...(await violations('Ctrl+C')));
  assert.deepEqual(found, []);
});

test('axe-core finds nothing on the form view: before the core has come, with figures, after an error', async () => {
  const context = await site.browser.createBrowserContext();
  const fresh = await context.newPage();
  try {
    await fresh.setViewport(PHONE);
    await fresh.setRequestInterception(true);
    let release;
    const held = new Promise((resolve) => (release = resolve));
    fresh.on('request', (request) => (request.url().endsWith('/vist.wasm') ? held.then(() => request.continue()) : request.continue()));
    await fresh.goto(site.url, { waitUntil: 'load' });
    const check = async (state) => {
      await fresh.addScriptTag({ path: axeSource }).catch(() => {});
      const result = await fresh.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations);
      return result.map((v) => `${state}: ${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
    };
    const found = await check('before the core');
    release();
    await fresh.waitForFunction(() => window.vist.lastRecord() !== null);
    found.push(...(await check('figures')));
    await fresh.$eval('#kkk', (field) => {
      field.value = '0.5';
      document.getElementById('p-n2').value = '0.5';
    });
    await fresh.click('#calculate');
    await fresh.evaluate(() => window.vist.settled());
    assert.equal(await fresh.$eval('#form-error', (e) => e.hidden), false);
    found.push(...(await check('error')));
    assert.deepEqual(found, []);
  } finally {
    await context.close();
  }
});

test('Tab and Shift+Tab leave the screen both ways; every control shows its focus', async () => {
  await open(DESKTOP);
  await waitForQuestion();
  await page.click('#screen');
  const focused = () =>
    page.evaluate(() => {
      const e = document.activeElement;
      const shown = e.closest('#screen-frame') ?? (e.id === 'table-files' ? document.querySelector('label[for="table-files"]') : e);
      return {
        id: e.id || e.dataset.view || e.tagName,
        outline: getComputedStyle(shown).outlineStyle,
        onScreen: Boolean(e.closest('#screen')),
      };
    });
  assert.equal((await focused()).onScreen, true);
  assert.notEqual((await focused()).outline, 'none', 'the screen shows it has the focus');
  const visited = [];
  for (let i = 0; i < 8; i += 1) {
    await page.keyboard.press('Tab');
    const now = await focused();
    if (now.onScreen) break;
    if (now.id !== 'BODY') visited.push(now); // past the last control, before the first

  }
  assert.ok(visited.length >= 1, 'Tab left the screen');
  for (const control of visited) assert.notEqual(control.outline, 'none', `${control.id} shows its focus`);
  assert.ok(visited.some((c) => c.id === 'table-files'), JSON.stringify(visited));
  // And back: Shift+Tab from the first control after the screen.
  await page.click('#screen');
  await page.keyboard.press('Tab');
  assert.equal((await focused()).onScreen, false);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal((await focused()).onScreen, true, 'Shift+Tab comes back to the screen');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal((await focused()).onScreen, false, 'and leaves it before');
  // The Tab keys typed nothing: the run still waits at the first question.
  assert.equal(await page.evaluate(() => window.vist.screenText()), FIRST_QUESTION + '\n'.repeat(24));
});

test('after table files are picked, the keys go where the user was typing', async () => {
  await open(DESKTOP);
  await waitForQuestion();
  await page.click('#screen');
  await page.keyboard.type('0.3 0.2');
  await page.focus('#table-files');
  const input = await page.$('#table-files');
  await input.uploadFile(path.join(repoRoot, 'tests/golden/tables/3S4.DAT'));
  await page.waitForFunction(() => document.getElementById('tables-message').textContent.includes('loaded'));
  await page.keyboard.type(' 0\n1 9\n');
  await finish();
  assert.equal(await page.evaluate(() => window.vist.screenText()), golden('contract9_system1.txt'));
  await page.click('#demo-tables');

  await open(PHONE);
  await page.tap('#kkk');
  await page.focus('#table-files');
  await input.dispose();
  await (await page.$('#table-files')).uploadFile(path.join(repoRoot, 'tests/golden/tables/3S4.DAT'));
  await page.waitForFunction(() => document.getElementById('tables-message').textContent.includes('loaded'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'kkk');
  await page.click('#demo-tables');
});

test('a screen reader hears each question, each answer and the report, Russian marked as such', async () => {
  await open(DESKTOP);
  await waitForQuestion();
  await page.click('#screen');
  await page.keyboard.type('0.3 0.2 0\n');
  await page.waitForFunction(() => window.vist.screenText().split('\n')[1] !== '');
  await page.keyboard.type('4 9\n');
  await page.keyboard.type('1 9\n');
  await finish();
  const said = await page.evaluate(() => window.said);
  const heard = said.join('\n');
  assert.ok(said.some((s) => s === `<span lang="ru">${FIRST_QUESTION}</span>`), heard);
  assert.ok(said.some((s) => s.startsWith('Answered: 0.3 0.2 0. <span lang="ru">СИСТЕМА')), heard);
  assert.ok(said.some((s) => s.startsWith('Answered: 4 9. Not one of the three systems; asked again: <span lang="ru">СИСТЕМА')), heard);
  // The last answer with the report: its rows in reading order, the
  // headings as words, no rules.
  const report = said.at(-1);
  assert.match(report, /^Answered: 1 9\. The report: <span lang="ru">n\+1 4 ИГРОКА MO\(n\+1\) n\+1 3 ИГРОКА MO\(n\+1\)\.\nОТВЕТСТВЕННЫЙ ВИСТ\.\n7 0\.3000 0\.25 7 0\.3000 0\.85\./, report);
  for (const row of ['ПОЛУОТВЕТСТВЕННЫЙ ВИСТ', '9 0.3000 2.43 9 0.3000 2.83', "Kвист p'(n+2) MO(n) Kвист p'(n+2) MO(n)", '0.5977 0.0981 2.43 0.6273 0.1056 2.83</span>'])
    assert.ok(report.includes(`.\n${row}`), row);
  assert.ok(!report.includes('--'), 'no rules');

  const attributes = await page.evaluate(() => ({
    page: document.documentElement.lang,
    screen: document.getElementById('screen').lang,
    region: document.getElementById('announcer').getAttribute('aria-live'),
    systems: [...document.querySelectorAll('#system option')].map((o) => o.lang),
    name: document.querySelector('#screen textarea').getAttribute('aria-label'),
  }));
  assert.deepEqual(attributes, {
    page: 'en',
    screen: 'ru',
    region: 'polite',
    systems: ['ru', 'ru', 'ru'],
    name: 'vist screen: type the answers here',
  });
});

test('Esc and the next key 0 ms apart: each key is itself', async () => {
  await open(DESKTOP);
  await waitForQuestion();
  await page.click('#screen');
  await page.keyboard.type('0.3 0.2 0\n77');
  await page.evaluate(() => window.vist.drawn());
  // Two key events in one task: no time at all between them.
  await page.evaluate(() => {
    const area = document.querySelector('#screen textarea');
    for (const key of ['Escape', '1'])
      area.dispatchEvent(new KeyboardEvent('keydown', { key, code: key === '1' ? 'Digit1' : key, keyCode: key === '1' ? 49 : 27, bubbles: true, cancelable: true }));
  });
  await page.keyboard.type(' 9\n');
  await finish();
  assert.equal(await page.evaluate(() => window.vist.lastRun.how), 'normal');
  assert.equal(await page.evaluate(() => window.vist.screenText()), golden('contract9_system1.txt'));
});

test('Ctrl+C with text selected copies it and the run goes on; without, the run stops, the cursor hidden, and says so', async () => {
  const context = await site.browser.createBrowserContext();
  await context.overridePermissions(site.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const saved = page;
  page = await context.newPage();
  try {
    await open(DESKTOP);
    await waitForQuestion();
    await page.click('#screen');
    await page.keyboard.type('0.3');
    await page.evaluate(() => window.vist.drawn());
    // Select "ВВЕДИТЕ" with the mouse: the first seven cells of the top row.
    const box = await page.$eval('#screen .xterm-screen', (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, cell: r.width / 80, row: r.height / 25 };
    });
    await page.mouse.move(box.x + 2, box.y + box.row / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.cell * 7 - 1, box.y + box.row / 2, { steps: 5 });
    await page.mouse.up();
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC', { commands: ['copy'] });
    await page.keyboard.up('Control');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'ВВЕДИТЕ');
    assert.equal(await page.evaluate(() => window.vist.running), true, 'a copy is no break');

    // No selection: the break.
    await page.click('#screen');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await finish();
    assert.equal(await page.evaluate(() => window.vist.lastRun.how), 'user_break');
    const end = await page.evaluate(() => ({
      words: document.getElementById('run-end').hidden ? '' : document.getElementById('run-end-words').textContent,
      cursor: document.querySelector('#screen .xterm-cursor') !== null,
    }));
    assert.deepEqual(end, { words: 'The run was stopped with Ctrl+C.', cursor: false });
  } finally {
    await page.close();
    await context.close();
    page = saved;
  }
});
