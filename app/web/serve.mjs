// A small static server for the web app: serves build/web (or DIR) on 127.0.0.1 with the right
// types (application/wasm among them), the Content-Security-Policy, ETags for revalidation, and
// gzip for text. Only files whose real path is inside the folder, only to requests that name it by
// a loopback name or its address; any failure answers one request, never ends the server. Prints
// the address.
//
//   node serve.mjs [--dir DIR] [--port N]      (port 0 picks a free one)

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(`--${name}`);
  return i >= 0 && argv[i + 1] !== undefined ? argv[i + 1] : fallback;
};
const root = path.resolve(option('dir', path.join(here, '../../build/web')));
const portText = option('port', process.env.PORT || '8080');

export const CSP = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "object-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
  "frame-ancestors 'none'",
].join('; ');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.webp': 'image/webp',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.ogg': 'audio/ogg',
  '.oga': 'audio/ogg',
  '.opus': 'audio/ogg',
  '.mp3': 'audio/mpeg',
  '.wav': 'audio/wav',
  '.flac': 'audio/flac',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
};
const COMPRESS = /^(text\/|application\/(json|wasm|manifest\+json)|image\/svg)/;

// Small text files are kept gzipped, by real path; a file whose size or modification time changed
// is a new file. Anything else is streamed from the disk as it is, whatever its size.
const GZIP_LIMIT = 8 << 20;
const gzipped = new Map();
async function gzipOf(file, stat) {
  const known = gzipped.get(file);
  if (known && known.mtime === stat.mtimeMs && known.size === stat.size) return known.body;
  const body = zlib.gzipSync(await fs.promises.readFile(file), { level: 9 });
  gzipped.set(file, { mtime: stat.mtimeMs, size: stat.size, body });
  return body;
}

function headers(extra) {
  return {
    'Content-Security-Policy': CSP,
    'X-Content-Type-Options': 'nosniff',
    'Referrer-Policy': 'no-referrer',
    'Cross-Origin-Opener-Policy': 'same-origin',
    // With the opener policy, isolates the page, so that its painter can share memory with it.
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': 'same-origin',
    'Permissions-Policy': 'camera=(), microphone=(), geolocation=(), interest-cohort=()',
    ...extra,
  };
}

// The names a request may give the server by: the loopback names and the address it listens on.
// A page of another site that points its own name at 127.0.0.1 (DNS rebinding) sends its own name,
// and is refused.
function hostAllowed(host, listening) {
  if (!host) return false;
  let name;
  try {
    name = new URL(`http://${host}`).hostname.toLowerCase();
  } catch {
    return false;
  }
  const allowed = new Set(['localhost', '127.0.0.1', '[::1]']);
  if (listening) allowed.add(listening.includes(':') ? `[${listening}]` : listening);
  return allowed.has(name);
}

function plain(res, status, text, extra = {}) {
  res.writeHead(status, headers({ 'Content-Type': 'text/plain; charset=utf-8', ...extra })).end(`${text}\n`);
}

// One request: every file-system call may fail (the folder rebuilt meanwhile, a file replaced,
// removed or unreadable), and each failure answers this request alone.
async function answer(req, res, dir, server) {
  if (!hostAllowed(req.headers.host, server.address()?.address)) {
    plain(res, 421, 'unknown host');
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, headers({ Allow: 'GET, HEAD' })).end();
    return;
  }
  let rel;
  try {
    rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    plain(res, 400, 'bad request');
    return;
  }
  if (rel.endsWith('/')) rel += 'index.html';
  // The real paths, links resolved, before the containment test: a link inside the folder may lead
  // anywhere.
  let file, stat;
  try {
    const base = await fs.promises.realpath(dir);
    file = await fs.promises.realpath(path.join(base, path.normalize(rel)));
    if (!file.startsWith(base + path.sep)) throw new Error('outside');
    stat = await fs.promises.stat(file);
    if (!stat.isFile()) throw new Error('not a file');
  } catch {
    plain(res, 404, 'not found');
    return;
  }
  const type = TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
  const etag = `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}-${stat.ino.toString(36)}"`;
  const base = {
    'Content-Type': type,
    ETag: etag,
    // Always revalidated: the service worker holds the offline copy, versioned.
    'Cache-Control': 'no-cache',
    Vary: 'Accept-Encoding',
  };
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304, headers(base)).end();
    return;
  }
  if (COMPRESS.test(type) && stat.size <= GZIP_LIMIT && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    const body = await gzipOf(file, stat);
    res.writeHead(200, headers({ ...base, 'Content-Length': body.length, 'Content-Encoding': 'gzip' }));
    res.end(req.method === 'HEAD' ? undefined : body);
    return;
  }
  if (req.method === 'HEAD') {
    res.writeHead(200, headers({ ...base, 'Content-Length': stat.size })).end();
    return;
  }
  // Opened before the answer starts, so that a file gone meanwhile is still a plain error.
  const handle = await fs.promises.open(file, 'r');
  const stream = handle.createReadStream({ start: 0, end: Math.max(0, stat.size - 1) });
  res.writeHead(200, headers({ ...base, 'Content-Length': stat.size }));
  if (stat.size === 0) {
    stream.destroy();
    res.end();
    return;
  }
  stream.on('error', () => res.destroy());
  res.on('close', () => stream.destroy());
  stream.pipe(res);
}

export function createServer(dir = root) {
  dir = path.resolve(dir);
  const server = http.createServer((req, res) => {
    answer(req, res, dir, server).catch(() => {
      if (!res.headersSent) plain(res, 500, 'cannot read the file');
      else res.destroy();
    });
  });
  return server;
}

// The port: a whole number from 0 (any free port) to 65535.
function portFrom(text) {
  const n = /^\d{1,5}$/.test(String(text)) ? Number(text) : NaN;
  return n >= 0 && n <= 65535 ? n : null;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve: ${root} holds no web app; build it first (make web)`);
    process.exit(1);
  }
  const port = portFrom(portText);
  if (port === null) {
    console.error(`serve: --port ${JSON.stringify(portText)} is not a port (a whole number from 0 to 65535)`);
    process.exit(2);
  }
  const server = createServer(root);
  server.on('error', (e) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.code === 'EADDRINUSE' ? 'the port is in use' : e.message}`);
    process.exit(1);
  });
  server.listen(port, '127.0.0.1', () => {
    console.log(`Little Lessons: http://127.0.0.1:${server.address().port}/  (serving ${root}; Ctrl-C stops)`);
  });
}
