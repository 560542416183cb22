// Whole runs through the WebAssembly core under node: the golden screens of
// the terminal build, the keys of a terminal (typed ahead and typed while the
// run waits), the ends of a run and the words beside an error.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { KeyQueue } from '../../web/src/key_queue.js';
import { core, golden, goldenTables, runTyped } from './core_helper.mjs';

const FIRST_QUESTION = 'ВВЕДИТЕ p(n), p(n+2) И KKK';
const SECOND_QUESTION = 'СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1)';
const lines = (text) => text.split('\n');

test('whole runs match the golden screens of the terminal build', async () => {
  const cases = [
    ['0.3 0.2 0\r1 9\r', 'contract9_system1.txt'],
    ['0.3,0.2,0.25\r2 10\r', 'contract10_system2.txt'],
    // A rejected system is asked again over itself.
    ['0.3 0.2 0\r4 7777777\r3 7\r', 'retry_system3.txt'],
    // Figures that depend on every rounding, overflowing fields.
    ['0.12345, 21.7e-2 0\r3 8.0\r', 'awkward_contract8.txt', 'awkward'],
  ];
  for (const [typed, name, folder] of cases) {
    const run = await runTyped(typed, goldenTables(folder));
    assert.equal(run.how, 'normal', name);
    assert.equal(run.explanation, '', name);
    assert.equal(run.text, golden(name), name);
    assert.equal(lines(run.text).length, 25, name);
  }
});

test('the keys of a terminal: DEL and Backspace, both Left arrows, ignored keys (F5, Right, Tab, Ctrl+A, letters beyond ASCII)', async () => {
  // Typed ahead as one paste, so no Esc: a lone ESC needs a pause (below).
  const run = await runTyped(
    '0.9\x7f3 0.2 0x\x08\r' + '99\x08\x081 88\x1b[D\x1bOD9\x1b[15~\t\x01жé\x1b[C\r',
  );
  assert.equal(run.how, 'normal');
  assert.equal(run.text, golden('contract9_system1.txt'));
});

// A run that waits for keys typed one piece at a time, as in the page.
async function typeSlowly(pieces, tables = goldenTables()) {
  const keys = new KeyQueue();
  const texts = [];
  const finished = (await core()).run({
    keys,
    files: (name) => tables.get(name),
    onScreen: (bytes, text) => texts.push(text),
  });
  for (const piece of pieces) {
    await sleep(typeof piece === 'number' ? piece : 5);
    if (typeof piece === 'string') keys.push(piece);
  }
  // A run still waiting (a key that did not work) ends instead of hanging.
  keys.end();
  return { result: await finished, texts, keys };
}

test('a lone Esc, told from a sequence by a pause, erases the answer', async () => {
  const { result } = await typeSlowly(['0.3 0.2 0\r', '77', '\x1b', 120, '1 9', '\r']);
  assert.equal(result.how, 'normal');
  assert.equal(result.text, golden('contract9_system1.txt'));
});

test('the screen is sent before every wait for a key, with the answer so far', async () => {
  const { result, texts } = await typeSlowly(['0.3', ' 0.2 0\r', '1 9\r']);
  assert.equal(result.how, 'normal');
  const firstLines = texts.map((text) => lines(text)[0]);
  assert.ok(firstLines.includes(FIRST_QUESTION), 'the question before any key');
  assert.ok(firstLines.includes(`${FIRST_QUESTION} 0.3`), 'the answer as typed so far');
  assert.equal(texts.at(-1), result.text);
});

test('how a run ends: the keys running out, Ctrl+C, a run-time error', async () => {
  const ended = await runTyped('0.3 0.2');
  assert.equal(ended.how, 'input_ended');
  assert.equal(lines(ended.text)[0], `${FIRST_QUESTION} 0.3 0.2`);
  assert.equal(ended.explanation, '');

  // The keys that came with the Ctrl+C are dropped, never echoed.
  const broken = await typeSlowly(['0.3 0.2 0\r', '1', '\x039\r']);
  assert.equal(broken.result.how, 'user_break');
  assert.equal(lines(broken.result.text)[1], `${SECOND_QUESTION} 1`);

  // A table file cut short: two rows of the four.
  const tables = goldenTables();
  const rows = new TextDecoder().decode(tables.get('3S4.DAT')).split('\n');
  tables.set('3S4.DAT', new TextEncoder().encode(rows.slice(0, 2).join('\n') + '\n'));
  const short = await runTyped('0.3 0.2 0\r1 9\r', tables);
  assert.equal(short.how, 'runtime_error');
  assert.match(short.explanation, /^error 62 \(input past end of file: 3S4\.DAT\) at pgm-ctr: \d+$/);
  const place = short.explanation.match(/\d+$/)[0];
  assert.ok(short.text.includes(`Error 62  at pgm-ctr: ${place}`), short.text);

  const missing = await runTyped('0.3 0.2 0\r2 9\r', new Map());
  assert.equal(missing.how, 'runtime_error');
  assert.match(missing.explanation, /^error 53 \(.*: 3R4\.DAT\) at pgm-ctr: \d+$/);
  assert.equal(lines(missing.text)[2], '');
  assert.match(lines(missing.text)[3], /^Error 53 {2}at pgm-ctr: \d+$/);
});

test('runs follow one another in one module, each from a blank screen; never two at once', async () => {
  const vist = await core();
  const keys = new KeyQueue();
  const first = vist.run({ keys, files: () => undefined });
  await assert.rejects(vist.run({ keys: new KeyQueue(), files: () => undefined }), /a run is under way/);
  keys.end();
  assert.equal((await first).how, 'input_ended');

  const again = await runTyped('0.3 0.2 0\r1 9\r');
  assert.equal(again.text, golden('contract9_system1.txt'));
  const blank = await runTyped('');
  assert.equal(blank.text, FIRST_QUESTION + '\n'.repeat(24));
});

test('the file is read when the run opens it: tables loaded during the questions count', async () => {
  const tables = new Map();
  const keys = new KeyQueue();
  const finished = (await core()).run({ keys, files: (name) => tables.get(name) });
  keys.push('0.3 0.2 0\r');
  await sleep(10);
  for (const [name, bytes] of goldenTables()) tables.set(name, bytes);
  keys.push('1 9\r');
  const result = await finished;
  assert.equal(result.how, 'normal');
  assert.equal(result.text, golden('contract9_system1.txt'));
});
