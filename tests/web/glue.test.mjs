// The page's glue apart from the core: the key queue, the table set and its
// store, what the page says about the tables, the fitted font size, and the
// static server.
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { fittedFontSize, MAX_FONT_SIZE, MIN_FONT_SIZE } from '../../web/src/fit.js';
import { KeyQueue, WAIT_BREAK, WAIT_ENDED, WAIT_READY } from '../../web/src/key_queue.js';
import { describeTables } from '../../web/src/table_view.js';
import { MAX_TABLE_BYTES, MemoryStore, SYSTEMS, TABLE_NAMES, TableSet, tableNameOf } from '../../web/src/tables.js';
import { resolveFile, serve } from '../../web/tools/serve.mjs';

const bytes = (text) => new TextEncoder().encode(text);
const text = (data) => new TextDecoder().decode(data);

const takeText = (keys, size = 32) => {
  const into = new Uint8Array(size);
  const { count, eventDone } = keys.take(into);
  return [text(into.subarray(0, count)), eventDone];
};

test('key queue: bytes in order, one key event at a time; waits that end with a key or the end', async () => {
  const keys = new KeyQueue();
  const pending = keys.wait();
  assert.ok(pending instanceof Promise);
  keys.push('0.3ж');
  assert.equal(await pending, WAIT_READY);
  assert.equal(keys.wait(), WAIT_READY, 'at once while bytes wait');
  keys.push('\x1b');
  keys.push('\x1b[D');

  assert.deepEqual(takeText(keys, 2), ['0.', false], 'an event cut by the room taken');
  assert.deepEqual(takeText(keys, 16), ['3ж', true], 'the UTF-8 bytes of ж count as two');
  assert.deepEqual(takeText(keys), ['\x1b', true], 'an Esc is an event of its own');
  assert.deepEqual(takeText(keys), ['\x1b[D', true]);
  assert.deepEqual(takeText(keys), ['', false]);

  keys.push('1');
  keys.end();
  assert.equal(keys.wait(), WAIT_READY, 'typed keys come before the end');
  keys.drop();
  assert.equal(keys.wait(), WAIT_ENDED);
  keys.push('2');
  assert.equal(keys.waiting, 0, 'nothing is taken after the end');

  const waiting = new KeyQueue();
  const ends = waiting.wait();
  waiting.end();
  assert.equal(await ends, WAIT_ENDED);
});

test('key queue: Ctrl+C is taken out of the bytes and recorded as a break at once', async () => {
  const keys = new KeyQueue();
  const pending = keys.wait();
  keys.push('1\x032');
  keys.push('\x03');
  assert.equal(await pending, WAIT_BREAK, 'a waiting run wakes for the break');
  assert.equal(keys.wait(), WAIT_BREAK, 'and sees it again until it is taken');
  assert.equal(keys.takeBreak(), true);
  assert.equal(keys.takeBreak(), false, 'taken once');
  assert.deepEqual(takeText(keys), ['12', true], 'the keys around it stay, in order; a lone Ctrl+C is no event');
  assert.deepEqual(takeText(keys), ['', false]);
});

test('key queue: a paste beyond the limit is cut at the limit', () => {
  const keys = new KeyQueue({ limit: 8 });
  keys.push('12345');
  keys.push(bytes('67890'));
  keys.push('x');
  assert.deepEqual([takeText(keys), takeText(keys), takeText(keys)], [['12345', true], ['678', true], ['', false]]);
});

const demo = Object.fromEntries(TABLE_NAMES.map((name) => [name, bytes(`demo ${name}\r\n`)]));

test('tables: a loaded file replaces the demo table of its name, in any case; other files are refused', async () => {
  const tables = new TableSet(demo, new MemoryStore());
  await tables.load();
  assert.ok(tables.allDemo);
  const big = new Uint8Array(MAX_TABLE_BYTES + 1);
  const { accepted, rejected } = await tables.add([
    { name: '3s4.dat', bytes: bytes('mine 4') },
    { name: '3Sn3.Dat', bytes: bytes('mine 3') },
    { name: '3S5.DAT', bytes: bytes('x') },
    { name: '3S4.DAT.txt', bytes: bytes('x') },
    { name: '3R4.DAT', bytes: big },
  ]);
  assert.deepEqual(accepted, ['3S4.DAT', '3SN3.DAT']);
  assert.deepEqual(rejected.map((r) => r.name), ['3S5.DAT', '3S4.DAT.txt', '3R4.DAT']);
  assert.match(rejected[0].reason, /not a table file name/);
  assert.match(rejected[2].reason, /too large/);
  assert.equal(text(tables.get('3S4.DAT')), 'mine 4');
  assert.equal(text(tables.get('3SN3.DAT')), 'mine 3');
  assert.equal(text(tables.get('3R4.DAT')), 'demo 3R4.DAT\r\n');
  assert.equal(tables.get('3s4.dat'), undefined, 'the run asks in capitals');
  assert.deepEqual(
    tables.inUse().filter((t) => t.source === 'yours').map((t) => t.name),
    ['3S4.DAT', '3SN3.DAT'],
  );
  for (const [name, expected] of [['3S4.DAT', '3S4.DAT'], ['3sn4.dat', '3SN4.DAT'], ['3S4', null], ['', null], ['../3S4.DAT', null]])
    assert.equal(tableNameOf(name), expected, name);
});

test('tables: kept for the next visit, until the demo tables are asked for again', async () => {
  const store = new MemoryStore();
  const first = new TableSet(demo, store);
  await first.load();
  await first.add([{ name: '3R3.DAT', bytes: bytes('kept') }]);

  const next = new TableSet(demo, store);
  let changes = 0;
  next.onChange(() => (changes += 1));
  await next.load();
  assert.equal(changes, 1);
  assert.equal(text(next.get('3R3.DAT')), 'kept');
  assert.ok(!next.allDemo);

  await next.useDemo();
  assert.ok(next.allDemo);
  assert.equal(text(next.get('3R3.DAT')), 'demo 3R3.DAT\r\n');
  const after = new TableSet(demo, store);
  await after.load();
  assert.ok(after.allDemo);
});

test('tables: a store that fails leaves the tables usable and says why', async () => {
  const broken = {
    loadAll: async () => { throw new Error('no IndexedDB'); },
    save: async () => { throw new Error('quota exceeded'); },
    clear: async () => { throw new Error('gone'); },
  };
  const tables = new TableSet(demo, broken);
  await tables.load();
  assert.match(tables.problem, /cannot be kept in this browser \(no IndexedDB\)/);
  const { accepted } = await tables.add([{ name: '3S3.DAT', bytes: bytes('used anyway') }]);
  assert.deepEqual(accepted, ['3S3.DAT']);
  assert.equal(text(tables.get('3S3.DAT')), 'used anyway');
  assert.match(tables.problem, /used now but cannot be kept.*quota exceeded/);
});

test('what the page says about the tables in use', async () => {
  const tables = new TableSet(demo, new MemoryStore());
  await tables.load();
  let view = describeTables(tables, SYSTEMS);
  assert.match(view.summary, /^In use: the demo tables/);
  assert.deepEqual(view.rows.map((r) => r.tables.map((t) => t.name)), [
    ['3S4.DAT', '3S3.DAT'], ['3R4.DAT', '3R3.DAT'], ['3SN4.DAT', '3SN3.DAT'],
  ]);

  await tables.add([{ name: '3r4.dat', bytes: bytes('12345') }]);
  view = describeTables(tables, SYSTEMS);
  assert.equal(view.summary, 'In use: your 3R4.DAT; the demo tables for the others.');
  const rostov = view.rows[1].tables[0];
  assert.equal(rostov.source, 'yours');
  assert.match(rostov.note, /^yours, 5 bytes, loaded \d{4}-\d\d-\d\d \d\d:\d\d$/);
  assert.equal(view.rows[1].tables[1].note, 'demo');

  await tables.add(TABLE_NAMES.map((name) => ({ name, bytes: bytes('x') })));
  assert.equal(describeTables(tables, SYSTEMS).summary, 'In use: your tables.');
});

test('the font size fits 80 columns into the width and 25 rows into the height, within bounds', () => {
  const cases = [
    // width, cell ratio, height, line ratio, size
    [1040, 0.6, Infinity, 0, MAX_FONT_SIZE],
    [480, 0.6, Infinity, 0, 10],
    [352, 0.6, Infinity, 0, 7],
    [100, 0.6, Infinity, 0, MIN_FONT_SIZE],
    [0, 0.6, Infinity, 0, MAX_FONT_SIZE],
    [500, 0, Infinity, 0, MAX_FONT_SIZE],
    // A phone held sideways: the height decides.
    [830, 0.6, 380, 1.17, 12.5],
    [830, 0.6, 0, 1.17, 17],
  ];
  for (const [width, ratio, height, line, size] of cases)
    assert.equal(fittedFontSize(width, ratio, height, line), size, `${width} ${ratio} ${height} ${line}`);
  for (let width = 200; width < 1200; width += 7) {
    const height = width / 2;
    const size = fittedFontSize(width, 0.602, height, 1.164);
    assert.ok(size === MIN_FONT_SIZE || (size * 0.602 * 80 <= width && size * 1.164 * 25 <= height), `${width}: ${size}`);
  }
});

test('static server: the site\'s files with their types, nothing outside it', async () => {
  const root = mkdtempSync(path.join(os.tmpdir(), 'vist-site-'));
  try {
    mkdirSync(path.join(root, 'licenses'));
    writeFileSync(path.join(root, 'index.html'), '<!doctype html>');
    writeFileSync(path.join(root, 'vist.wasm'), new Uint8Array([0, 97, 115, 109]));
    writeFileSync(path.join(root, 'licenses/a.txt'), 'a');
    writeFileSync(path.join(root, '..', `${path.basename(root)}-secret`), 'secret');
    for (const [url, file] of [
      ['/', 'index.html'],
      ['/vist.wasm?v=1', 'vist.wasm'],
      ['/licenses/a.txt', 'licenses/a.txt'],
      ['/licenses/', null],
      ['/../' + path.basename(root) + '-secret', null],
      ['/%2e%2e/' + path.basename(root) + '-secret', null],
      ['/%zz', null],
      ['/index.html%00.txt', null],
    ])
      assert.equal(resolveFile(root, url), file && path.join(root, file), url);

    const server = await serve(root);
    try {
      const wasm = await fetch(new URL('vist.wasm', server.url));
      assert.equal(wasm.status, 200);
      assert.equal(wasm.headers.get('content-type'), 'application/wasm');
      assert.equal((await wasm.arrayBuffer()).byteLength, 4);
      assert.equal((await fetch(new URL('missing.js', server.url))).status, 404);

      // Text compressed as the browser accepts it, with a tag to check a copy by.
      const page = 'x'.repeat(4000);
      writeFileSync(path.join(root, 'page.js'), page);
      const get = (name, headers) => new Promise((resolve, reject) => {
        http.get(new URL(name, server.url), { headers }, (response) => {
          const chunks = [];
          response.on('data', (chunk) => chunks.push(chunk));
          response.on('end', () => resolve({ response, body: Buffer.concat(chunks) }));
        }).on('error', reject);
      });
      const decoders = { br: brotliDecompressSync, gzip: gunzipSync, undefined: (b) => b };
      for (const [accepted, encoding] of [['gzip, deflate, br', 'br'], ['gzip, deflate', 'gzip'], ['br;q=0, gzip', 'gzip'], ['', undefined]]) {
        const { response, body } = await get('page.js', { 'accept-encoding': accepted });
        assert.equal(response.headers['content-encoding'], encoding, accepted);
        assert.equal(decoders[encoding](body).toString(), page, accepted);
        if (encoding) assert.ok(body.length < 100, `${accepted}: ${body.length} bytes`);
        const again = await get('page.js', { 'accept-encoding': accepted, 'if-none-match': response.headers.etag });
        assert.equal(again.response.statusCode, 304, accepted);
      }
      const font = await get('vist.wasm', { 'accept-encoding': 'br' });
      assert.equal(font.response.headers['content-encoding'], undefined, 'a few bytes are sent as they are');
      assert.equal((await fetch(server.url, { method: 'POST', body: 'x' })).status, 405);
    } finally {
      await server.close();
    }
  } finally {
    rmSync(path.join(root, '..', `${path.basename(root)}-secret`), { force: true });
    rmSync(root, { recursive: true, force: true });
  }
});
