// The WebAssembly core as scripts/web-build leaves it, loaded under node,
// and the golden screens and demo tables the whole-run tests share with the
// terminal build's tests.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { loadCore } from '../../web/src/core.js';
import { KeyQueue } from '../../web/src/key_queue.js';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// Where scripts/web-build puts the site (vist.js and vist.wasm at its root).
export const siteDir = process.env.VIST_WEB_SITE ?? path.join(repoRoot, 'build-web/site');

export const TABLE_NAMES = ['3S4.DAT', '3S3.DAT', '3R4.DAT', '3R3.DAT', '3SN4.DAT', '3SN3.DAT'];

// The golden copy of the demo tables, by name; or the tables of another
// folder beside it (those of its names that the folder holds).
export function goldenTables(folder = 'tables') {
  const tables = new Map();
  const dir = path.join(repoRoot, 'tests/golden', folder);
  for (const name of TABLE_NAMES)
    if (existsSync(path.join(dir, name))) tables.set(name, new Uint8Array(readFileSync(path.join(dir, name))));
  return tables;
}

// A golden screen as screenText() gives it: without the last line feed.
export function golden(name) {
  return readFileSync(path.join(repoRoot, 'tests/golden', name), 'utf8').replace(/\n$/, '');
}

let corePromise = null;
export function core() {
  if (!corePromise) {
    const require = createRequire(import.meta.url);
    const createVist = require(path.join(siteDir, 'vist.js'));
    corePromise = loadCore(createVist, { wasmBinary: readFileSync(path.join(siteDir, 'vist.wasm')) });
  }
  return corePromise;
}

// One run with `typed` typed ahead and then the end of the keys (as over a
// pipe), on `tables` (a Map of name to bytes).
export async function runTyped(typed, tables = goldenTables(), { end = true } = {}) {
  const keys = new KeyQueue();
  keys.push(typed);
  if (end) keys.end();
  const screens = [];
  const result = await (await core()).run({
    keys,
    files: (name) => tables.get(name),
    onScreen: (bytes, text) => screens.push({ bytes, text }),
  });
  return { ...result, screens };
}

// The native build of vist (scripts/test-web builds it into build-web/native).
export const nativeVist = process.env.VIST_NATIVE ?? path.join(repoRoot, 'build-web/native/vist');

// What `vist --json --tables DIR` of the native build writes for `typed` on
// standard input.
export function nativeJson(typed, tablesDir) {
  return execFileSync(nativeVist, ['--json', '--tables', tablesDir], {
    input: typed,
    encoding: 'utf8',
    stdio: ['pipe', 'pipe', 'pipe'],
  });
}

// A folder holding `tables` (a Map of name to bytes); remove it when done.
export function tablesFolder(tables) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'vist-tables-'));
  for (const [name, bytes] of tables) writeFileSync(path.join(dir, name), bytes);
  return dir;
}
