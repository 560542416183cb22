// Whole runs through the WebAssembly core under node: the golden screens of
// the terminal build, the keys of a terminal (typed ahead and typed while the
// run waits), the ends of a run and the words beside an error.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { KeyQueue } from '../../web/src/key_queue.js';
import { checkMessage } from '../../web/src/table_view.js';
import { rmSync } from 'node:fs';

import { core, golden, goldenTables, nativeJson, runTyped, tablesFolder } from './core_helper.mjs';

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
  // Typed ahead as one paste: inside an event, ESC starts a sequence.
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
  // A string is one key event; the events of an array come at once.
  for (const piece of pieces) {
    await sleep(5);
    for (const event of [piece].flat()) keys.push(event);
  }
  // A run still waiting (a key that did not work) ends instead of hanging.
  keys.end();
  return { result: await finished, texts, keys };
}

test('each key event is decoded by itself: Esc, an arrow or Alt+key right before the next key', async () => {
  const cases = [
    ['Esc, then a key 0 ms later', ['0.3 0.2 0\r', '77', ['\x1b', '1'], ' 9\r']],
    ['Esc twice, then Left', ['0.3 0.2 0\r', '1 98', ['\x1b', '\x1b', '1 98', '\x1b[D'], '\r']],
    ['Alt+7 (ESC 7 in one event) is ignored', ['0.3 0.2 0\r', ['1 9', '\x1b7', '\r']]],
  ];
  for (const [what, pieces] of cases) {
    const { result } = await typeSlowly(pieces);
    assert.equal(result.how, 'normal', what);
    assert.equal(result.text, golden('contract9_system1.txt'), what);
  }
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

// The golden tables with 3S4.DAT cut to its first two rows.
function shortTables() {
  const tables = goldenTables();
  const rows = new TextDecoder().decode(tables.get('3S4.DAT')).split('\n');
  tables.set('3S4.DAT', new TextEncoder().encode(rows.slice(0, 2).join('\n') + '\n'));
  return tables;
}

// The page has no folders: where the native build names the file with its
// folder, the page names the file.
const withoutFolder = (json, dir) => json.split(JSON.stringify(dir + '/').slice(1, -1)).join('');

test('a run on answers typed ahead gives the document of vist --json, byte for byte', async () => {
  const vist = await core();
  const sets = [
    ['golden', goldenTables()],
    ['short', shortTables()],
    ['none', new Map()],
  ];
  const cases = [
    ['0.3,0.2,0\n1 9\n', 'golden'],
    ['0.3,0.2,0\n1 7\n', 'golden'],
    ['0.35,0.15,0.25\n2 10\n', 'golden'],
    ['0.3,,0.25\n3 8\n', 'golden'],
    [',0.2,0\n1 9\n', 'golden'],
    ['0.3,0.5,0.5\n1 9\n', 'golden'], // a zero divisor
    ['1E39,0.2,0\n1 9\n', 'golden'], // an overflow when stored
    ['0.3,0.2,0\n4 9\n', 'golden'], // a system not listed: asked again, the keys run out
    ['0.3,0.2,0\n1 9\n', 'short'],
    ['0.3,0.2,0\n2 9\n', 'none'],
  ];
  for (const [name, tables] of sets) {
    const dir = tablesFolder(tables);
    try {
      for (const [typed, set] of cases.filter((c) => c[1] === name)) {
        const answered = vist.answer(typed, (file) => tables.get(file));
        assert.equal(answered.record, withoutFolder(nativeJson(typed, dir), dir), `${set}: ${JSON.stringify(typed)}`);
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});

test('a run on answers typed ahead while a dialogue waits for keys leaves that run as it was', async () => {
  const vist = await core();
  const tables = goldenTables();
  const keys = new KeyQueue();
  const dialogue = vist.run({ keys, files: (name) => tables.get(name) });
  keys.push('0.3 0.2 0\r1');
  await sleep(5);
  const first = vist.answer('0.3,0.2,0.25\n2 10\n', (name) => tables.get(name));
  const again = vist.answer('0.3,0.2,0.25\n2 10\n', (name) => tables.get(name));
  assert.equal(first.how, 'normal');
  assert.equal(again.record, first.record);
  keys.push(' 9\r');
  const result = await dialogue;
  assert.equal(result.how, 'normal');
  assert.equal(result.text, golden('contract9_system1.txt'));
  assert.equal(JSON.parse(result.record).answers.contract, 9);
});

test('a table file checked as it is loaded: what the page says of it', async () => {
  const vist = await core();
  const demo = goldenTables().get('3S3.DAT');
  const text = new TextDecoder().decode(demo);
  const utf16 = new Uint8Array([0xff, 0xfe, ...[...text].flatMap((c) => [c.charCodeAt(0), 0])]);
  const cases = [
    // name, bytes, fault, what the page says
    ['3s3.dat', demo, false, /^3s3\.dat: loaded \(44 numbers: four rows of eleven\)\.$/],
    ['3S3.DAT', new Uint8Array([0xef, 0xbb, 0xbf, ...demo]), false, /^3S3\.DAT: loaded \(saved as UTF-8 with a byte order mark: read as the text it holds, fine; 44 numbers/],
    ['3S3.DAT', utf16, false, /^3S3\.DAT: loaded \(saved as UTF-16 little-endian: read as the text it holds, fine; 44 numbers/],
    ['3S3.DAT', new TextEncoder().encode(text.split('\n').slice(0, 3).join('\n')), true, /^3S3\.DAT: loaded, but it holds 33 numbers, fewer than the 44 a run reads: row 4 \(contract 10\)/],
    ['3S3.DAT', new TextEncoder().encode(text.replace('-5,', 'x,')), true, /^3S3\.DAT: loaded, but "x" at line 1, column 4 \(t2 of row 1, contract 7\) is not a number: read as 0\.$/],
  ];
  for (const [name, bytes, fault, said] of cases) {
    const check = vist.checkTable(name, bytes);
    assert.equal(check.fault, fault, name);
    assert.equal(JSON.parse(check.record).fault, fault, name);
    const message = checkMessage(name, check);
    assert.match(message.text, said);
    assert.equal(message.problem, fault);
  }
});
