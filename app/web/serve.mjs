// A small static server for the web app: serves build/web (or DIR) on 127.0.0.1 with the right
// types (application/wasm among them), the Content-Security-Policy, ETags for revalidation, and
// gzip for text. Prints the address.
//
//   node serve.mjs [--dir DIR] [--port N]      (port 0 picks a free one)

import { createHash } from 'node:crypto';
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
const port = Number(option('port', process.env.PORT || 8080));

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

// Files by path, read once: body, ETag and gzipped body (the build swaps the folder whole, so a
// changed modification time means a new file).
const files = new Map();
function load(file) {
  const stat = fs.statSync(file);
  const known = files.get(file);
  if (known && known.mtime === stat.mtimeMs && known.size === stat.size) return known;
  const body = fs.readFileSync(file);
  const type = TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
  const entry = {
    mtime: stat.mtimeMs, size: stat.size, body, type,
    etag: `"${createHash('sha1').update(body).digest('base64url')}"`,
    gzip: COMPRESS.test(type) ? zlib.gzipSync(body, { level: 9 }) : null,
  };
  files.set(file, entry);
  return entry;
}

function headers(extra) {
  return {
    'Content-Security-Policy': CSP,
    'X-Content-Type-Options': 'nosniff',
    'Referrer-Policy': 'no-referrer',
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Permissions-Policy': 'camera=(), microphone=(), geolocation=(), interest-cohort=()',
    ...extra,
  };
}

export function createServer(dir = root) {
  dir = path.resolve(dir);
  return http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, headers({ Allow: 'GET, HEAD' })).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400, headers({})).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, headers({ 'Content-Type': 'text/plain; charset=utf-8' })).end('not found\n');
      return;
    }
    const f = load(file);
    const base = {
      'Content-Type': f.type,
      ETag: f.etag,
      // Always revalidated: the service worker holds the offline copy, versioned.
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    if (req.headers['if-none-match'] === f.etag) {
      res.writeHead(304, headers(base)).end();
      return;
    }
    const gzip = f.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const body = gzip ? f.gzip : f.body;
    res.writeHead(200, headers({ ...base, 'Content-Length': body.length, ...(gzip ? { 'Content-Encoding': 'gzip' } : {}) }));
    res.end(req.method === 'HEAD' ? undefined : body);
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve: ${root} holds no web app; build it first (make web)`);
    process.exit(1);
  }
  const server = createServer(root);
  server.listen(port, '127.0.0.1', () => {
    console.log(`Little Lessons: http://127.0.0.1:${server.address().port}/  (serving ${root}; Ctrl-C stops)`);
  });
}
