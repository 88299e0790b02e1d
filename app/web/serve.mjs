// A small static server for the web app: serves build/web (or DIR) on 127.0.0.1 with the right
// types (application/wasm among them), the Content-Security-Policy, ETags for revalidation, single
// byte ranges, and gzip for text. Only files whose real path is inside the folder, only to requests that name it by
// a loopback name or its address; any failure answers one request, never ends the server. Prints
// the address.
//
//   node serve.mjs [--dir DIR] [--port N]      (port 0 picks a free one)

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';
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

// Small text files are kept gzipped, by real path; a file whose identity (its ETag: size,
// modification time, inode) changed is a new file. Anything else is streamed from the disk as it
// is, whatever its size.
const GZIP_LIMIT = 8 << 20;
const gzipped = new Map();
async function gzipOf(file, handle, etag) {
  const known = gzipped.get(file);
  if (known && known.etag === etag) return known.body;
  // Read from the file opened, so that the body and its ETag are of one version of it.
  const body = zlib.gzipSync(await handle.readFile(), { level: 9 });
  gzipped.set(file, { etag, body });
  return body;
}

const ALLOW = 'GET, HEAD';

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

// The one byte range of a GET's Range header, for a file of `size` bytes: { start, end } (end
// included), 'unsatisfiable', or null to send the whole file (no Range, another unit, several
// ranges or a malformed one: a server may always answer with the whole file).
export function byteRange(header, size) {
  const m = /^bytes=(\d*)-(\d*)$/.exec((header || '').trim());
  if (!m || (m[1] === '' && m[2] === '')) return null;
  if (m[1] === '') {
    const suffix = Number(m[2]);  // the last `suffix` bytes
    if (suffix === 0 || size === 0) return 'unsatisfiable';
    return { start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(m[1]);
  if (m[2] !== '' && Number(m[2]) < start) return null;  // not a range at all
  if (start >= size) return 'unsatisfiable';
  return { start, end: m[2] === '' ? size - 1 : Math.min(Number(m[2]), size - 1) };
}

// Opens a file of the folder for reading without waiting on it (a FIFO would wait for a writer),
// and only a regular file: the handle and its stat, or null. Everything the answer says of the file
// (length, ETag, body) comes from this handle, so that a file replaced meanwhile is served as one
// version or the other, never a mix.
async function openRegular(file) {
  const handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
  try {
    const stat = await handle.stat();
    if (stat.isFile()) return { handle, stat };
  } catch {
    // closed below
  }
  await handle.close();
  return null;
}

// One request: every file-system call may fail (the folder rebuilt meanwhile, a file replaced,
// removed or unreadable), and each failure answers this request alone.
async function answer(req, res, dir, server) {
  if (!hostAllowed(req.headers.host, server.address()?.address)) {
    plain(res, 421, 'unknown host');
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, headers({ Allow: ALLOW })).end();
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
  let file, opened;
  try {
    const base = await fs.promises.realpath(dir);
    file = await fs.promises.realpath(path.join(base, path.normalize(rel)));
    if (!file.startsWith(base + path.sep)) throw new Error('outside');
    opened = await openRegular(file);
  } catch {
    opened = null;
  }
  if (!opened) {
    plain(res, 404, 'not found');
    return;
  }
  const { handle, stat } = opened;
  let streaming = false;
  try {
    // The client may have gone while the file was opened.
    if (res.destroyed) return;
    streaming = await send(req, res, file, handle, stat);
  } finally {
    if (!streaming) await handle.close().catch(() => {});
  }
}

// Answers from an open file; true when a stream took the handle over (it closes it).
async function send(req, res, file, handle, stat) {
  const type = TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
  const etag = `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}-${stat.ino.toString(36)}"`;
  const base = {
    'Content-Type': type,
    ETag: etag,
    // Always revalidated: the service worker holds the offline copy, versioned.
    'Cache-Control': 'no-cache',
    Vary: 'Accept-Encoding',
    'Accept-Ranges': 'bytes',
  };
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304, headers(base)).end();
    return false;
  }
  // A range of this version only: an If-Range of another version asks for the whole file. Ranges
  // are of the file as it is stored, never of its gzipped form.
  const ifRange = req.headers['if-range'];
  const range = req.method === 'GET' && (ifRange === undefined || ifRange === etag)
    ? byteRange(req.headers.range, stat.size) : null;
  if (range === 'unsatisfiable') {
    res.writeHead(416, headers({ ...base, 'Content-Range': `bytes */${stat.size}`, 'Content-Length': 0 })).end();
    return false;
  }
  if (!range && COMPRESS.test(type) && stat.size <= GZIP_LIMIT && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    const body = await gzipOf(file, handle, etag);
    res.writeHead(200, headers({ ...base, 'Content-Length': body.length, 'Content-Encoding': 'gzip' }));
    res.end(req.method === 'HEAD' ? undefined : body);
    return false;
  }
  const { start, end } = range || { start: 0, end: stat.size - 1 };
  const length = end - start + 1;
  const status = range ? 206 : 200;
  const extra = range ? { 'Content-Range': `bytes ${start}-${end}/${stat.size}` } : {};
  res.writeHead(status, headers({ ...base, ...extra, 'Content-Length': length }));
  if (req.method === 'HEAD' || length === 0) {
    res.end();
    return false;
  }
  const stream = handle.createReadStream({ start, end, autoClose: true });
  // A file cut short while it is sent must not pass for a whole answer: the connection is dropped.
  stream.on('end', () => {
    if (stream.bytesRead < length) res.destroy();
  });
  // Either side ending early ends both, and the stream closes the handle (an aborted request too).
  pipeline(stream, res, () => {});
  return true;
}

// CONNECT (which node hands over apart from requests) and methods node's parser does not know are
// answered too, instead of a dropped connection.
function answerOnSocket(socket, status, extra = '') {
  socket.on('error', () => socket.destroy());
  if (!socket.writable || socket.bytesWritten > 0) {
    socket.destroy();
    return;
  }
  socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\n${extra}Content-Length: 0\r\nConnection: close\r\n\r\n`);
}

export function createServer(dir = root) {
  dir = path.resolve(dir);
  const server = http.createServer((req, res) => {
    answer(req, res, dir, server).catch(() => {
      if (!res.headersSent) plain(res, 500, 'cannot read the file');
      else res.destroy();
    });
  });
  server.on('connect', (req, socket) => answerOnSocket(socket, 405, `Allow: ${ALLOW}\r\n`));
  server.on('clientError', (error, socket) => {
    if (error.code === 'HPE_INVALID_METHOD') answerOnSocket(socket, 501, `Allow: ${ALLOW}\r\n`);
    else answerOnSocket(socket, error.code === 'HPE_HEADER_OVERFLOW' ? 431 : 400);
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
