// The Explore panel in Debian's headless chromium: what its charts plot is
// the core's figures, point for point those of single `vist --json` runs
// of the native build, and its series the document `vist sweep --format
// json` writes; error points are gaps; the figures as a table on request;
// nothing for axe-core to fix.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startSite } from './browser.mjs';
import { nativeJson, nativeVist, repoRoot, siteDir } from './core_helper.mjs';

const demoDir = path.join(repoRoot, 'examples');
const PANELS = [[4, 'responsible'], [4, 'half_responsible'], [3, 'responsible'], [3, 'half_responsible']];

let site;
let page;

before(async () => {
  site = await startSite(siteDir);
  page = await site.browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(site.url, { waitUntil: 'load' });
  await page.evaluate(() => window.vist.ready);
  await page.click('#views button[data-view="explore"]');
  await page.evaluate(() => window.vist.exploreReady());
});

after(async () => {
  await site?.close();
});

// Moves the slider of `id` to `hundredths`, as a drag would end there.
async function slide(id, hundredths) {
  await page.$eval(`#${id}`, (slider, value) => {
    slider.value = String(value);
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, hundredths);
}

async function choose(id, value) {
  await page.select(`#${id}`, value);
}

const chartData = () => page.evaluate(() => window.vist.exploreChartData());

test('the chart plots the figures of single runs of vist --json, point for point', async () => {
  await choose('explore-vary', 'p_n');
  await choose('explore-system', '2');
  await choose('explore-contract', '9');
  await slide('explore-p-n2', 15);
  await slide('explore-kkk', 0);
  for (const figure of ['k_whist', 'mo_n']) {
    await choose('explore-figure', figure);
    const data = await chartData();
    assert.equal(data.length, 4);
    assert.equal(data[0][0].length, 101, 'a point every 0.01 from 0 to 1');
    for (const i of [0, 7, 30, 55, 100]) {
      const typed = String(i / 100);
      const run = JSON.parse(nativeJson(`${typed} 0.15 0\n2 9\n`, demoDir));
      assert.equal(data[0][0][i], Math.fround(run.answers.p_n), `x at ${typed}`);
      PANELS.forEach(([players, whist], panel) => {
        const pass = run.passes.find((p) => p.players === players);
        for (const row of pass.rows) {
          const plotted = data[panel][row.contract - 6][i];
          // The single itself: the document's shortest text reads back as it.
          assert.equal(plotted, Math.fround(row[whist][figure].value), `${figure} ${players} ${whist} ${row.contract} at p(n) ${typed}`);
        }
      });
    }
  }
  await choose('explore-figure', 'k_whist');
});

test("the panel's series are the document of vist sweep --format json", async () => {
  await choose('explore-vary', 'p_n2');
  await choose('explore-system', '3');
  await choose('explore-contract', '7');
  await slide('explore-p-n', 35);
  await page.$eval('#explore-kkk-field', (field) => {
    field.value = '0,25';
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
  const series = await page.evaluate(() => window.vist.exploreSeries());
  const native = JSON.parse(
    execFileSync(nativeVist, ['sweep', '--system', '3', '--contract', '7', '--p-n', '0.35', '--p-n2', '0:1:0.01', '--kkk', '0.25',
      '--format', 'json', '--tables', demoDir], { encoding: 'utf8', maxBuffer: 1 << 26 }),
  );
  assert.equal(series.sweep.tables_folder, '');
  series.sweep.tables_folder = native.sweep.tables_folder;
  assert.deepEqual(series, native);
  // And the chart plots the same singles.
  const data = await chartData();
  series.points.forEach((point, i) => {
    const row = point.passes?.[1]?.rows?.[2];
    if (point.end.how === 'normal') assert.equal(data[2][3][i], Math.fround(row.responsible.k_whist.value), `point ${i}`);
  });
});

test('a point whose run ends in an error is a gap, and the panel says where', async () => {
  await choose('explore-vary', 'kkk');
  await choose('explore-system', '1');
  await slide('explore-p-n2', 50);
  // KKK 0.5 with p(n+2) 0.5: (1 - KKK) - p(n+2) is 0, a division by zero.
  const data = await chartData();
  assert.equal(data[0][0][50], 0.5);
  for (const chart of data) for (const line of chart.slice(1)) assert.equal(line[50], null);
  assert.notEqual(data[0][1][49], null);
  const status = await page.$eval('#explore-status', (e) => e.textContent);
  assert.match(status, /end in a run-time error \(gaps in the lines\), the first at KKK 0\.5 \(error 11\)/);
  const series = await page.evaluate(() => window.vist.exploreSeries());
  assert.equal(series.points[50].end.error.number, 11);
});

test('the figures as a table on request, and nothing for axe-core to fix', async () => {
  await choose('explore-vary', 'p_n');
  await choose('explore-system', '1');
  await choose('explore-contract', '9');
  await slide('explore-p-n2', 20);
  await slide('explore-kkk', 0);
  await page.click('#explore-figures summary');
  await page.waitForFunction(() => document.querySelectorAll('#explore-tables table').length === 4);
  const first = await page.$$eval('#explore-tables table:first-child tbody tr', (rows) =>
    rows.map((tr) => [...tr.children].map((cell) => cell.textContent)),
  );
  assert.equal(first.length, 101);
  const run = JSON.parse(nativeJson('0.3 0.2 0\n1 9\n', demoDir));
  assert.deepEqual(first[30], ['0.3', ...run.passes[0].rows.map((r) => r.responsible.k_whist.shown.trim())]);

  const axe = createRequire(path.join(repoRoot, 'web/package.json')).resolve('axe-core/axe.min.js');
  await page.addScriptTag({ path: axe });
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ['violations'] })).violations.map(
      (v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`,
    ),
  );
  assert.deepEqual(violations, []);
  await page.screenshot({ path: path.join(process.env.VIST_WEB_OUT ?? path.join(repoRoot, 'build-web'), 'web-explore.png'), fullPage: true });
});
