// A small static server for the built site, on this machine only:
//
//   node web/tools/serve.mjs [DIR] [--port N]   (DIR: build-web/site; N: any free port)
//
// Serves files under DIR with their types; nothing outside DIR, nothing but
// GET and HEAD. As static hosts do, text is sent compressed (brotli, else
// gzip, as the browser accepts) and every file carries an ETag, so that a
// browser checking its copy gets a 304. The tests start it on a free port
// through serve().
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Already compressed, or too small to gain.
const STORED = new Set(['.woff2', '.png']);
const MIN_COMPRESSED = 256;

// The encoding to send, from the request's Accept-Encoding.
export function chooseEncoding(accepted = '') {
  const offered = new Map(
    String(accepted)
      .split(',')
      .map((part) => part.trim().split(';'))
      .filter(([name]) => name)
      .map(([name, ...params]) => {
        const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
        return [name.trim().toLowerCase(), q ? Number(q.slice(2)) : 1];
      }),
  );
  for (const encoding of ['br', 'gzip']) if ((offered.get(encoding) ?? 0) > 0) return encoding;
  return 'identity';
}

// The file under `root` that `urlPath` names, or null.
export function resolveFile(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    const stat = statSync(file);
    if (stat.isDirectory()) return resolveFile(root, path.posix.join(decoded, 'index.html'));
    return stat.isFile() ? file : null;
  } catch {
    return null;
  }
}

// A file's bytes in each encoding, made once per version of the file.
class Representations {
  constructor() {
    this.cache = new Map();
  }

  // Every file under `dir` compressed ahead, as a static host keeps its
  // files: no first visitor waits for the compression.
  prepare(dir) {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) this.prepare(file);
      else if (entry.isFile()) for (const encoding of ['br', 'gzip']) this.get(file, encoding);
    }
  }

  get(file, encoding) {
    const stat = statSync(file);
    const key = `${file}\0${stat.size}\0${stat.mtimeMs}`;
    let entry = this.cache.get(file);
    if (!entry || entry.key !== key) {
      const body = readFileSync(file);
      entry = { key, tag: createHash('sha256').update(body).digest('base64url').slice(0, 22), body, encoded: new Map() };
      this.cache.set(file, entry);
    }
    const compressible = !STORED.has(path.extname(file)) && entry.body.length >= MIN_COMPRESSED;
    if (encoding === 'identity' || !compressible) return { tag: entry.tag, encoding: 'identity', body: entry.body };
    if (!entry.encoded.has(encoding)) {
      const body =
        encoding === 'br'
          ? brotliCompressSync(entry.body, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: entry.body.length } })
          : gzipSync(entry.body, { level: 9 });
      entry.encoded.set(encoding, body);
    }
    return { tag: entry.tag, encoding, body: entry.encoded.get(encoding) };
  }
}

// Resolves with { url, close(), bytesSent() } once listening on 127.0.0.1;
// bytesSent() counts every byte written to the browser so far (headers
// and bodies, as they went on the wire).
export function serve(dir, { port = 0, host = '127.0.0.1' } = {}) {
  const root = path.resolve(dir);
  const representations = new Representations();
  representations.prepare(root);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = resolveFile(root, request.url ?? '/');
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
      return;
    }
    const chosen = representations.get(file, chooseEncoding(request.headers['accept-encoding']));
    // One tag per encoding, as the bytes differ.
    const etag = `"${chosen.tag}${chosen.encoding === 'identity' ? '' : `-${chosen.encoding}`}"`;
    const headers = {
      'Cache-Control': 'no-cache',
      ETag: etag,
      Vary: 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    const matches = String(request.headers['if-none-match'] ?? '')
      .split(',')
      .map((t) => t.trim().replace(/^W\//, ''));
    if (matches.includes(etag)) {
      response.writeHead(304, headers).end();
      return;
    }
    headers['Content-Type'] = TYPES[path.extname(file)] ?? 'application/octet-stream';
    headers['Content-Length'] = chosen.body.length;
    if (chosen.encoding !== 'identity') headers['Content-Encoding'] = chosen.encoding;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : chosen.body);
  });
  const sockets = new Set();
  server.on('connection', (socket) => sockets.add(socket));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const { port: actual } = server.address();
      resolve({
        url: `http://${host}:${actual}/`,
        bytesSent: () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0),
        close: () =>
          new Promise((done) => {
            server.close(() => done());
            server.closeAllConnections?.();
          }),
      });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { values, positionals } = parseArgs({ options: { port: { type: 'string' } }, allowPositionals: true });
  const dir = positionals[0] ?? 'build-web/site';
  const { url } = await serve(dir, { port: Number(values.port ?? 0) });
  console.log(`serving ${dir} at ${url} (Ctrl+C stops)`);
}
