// The web server under faults: files that change, vanish, are replaced or lead elsewhere while it
// serves, a request by another site's name, requests dropped half-way, methods it does not serve, a
// bad port. Each answers one request and the server goes on. And the byte ranges it serves.
//
//   node --test serve.test.mjs

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { createServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'll-serve-'));
const site = path.join(tmp, 'site');
let server, port;

function get(pathname, { host, method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method,
      headers: { Host: host ?? `127.0.0.1:${port}`, ...headers } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  fs.mkdirSync(path.join(site, 'content'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>app</title>\n');
  fs.writeFileSync(path.join(tmp, 'secret.txt'), 'password-123\n');
  fs.mkdirSync(path.join(tmp, 'elsewhere'));
  fs.writeFileSync(path.join(tmp, 'elsewhere', 'notes.txt'), 'password-456\n');
  server = createServer(site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
});

after(() => {
  server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
});

test('links that lead out of the served folder are not followed', async () => {
  fs.symlinkSync(path.join(tmp, 'secret.txt'), path.join(site, 'secret.txt'));
  fs.symlinkSync(path.join(tmp, 'elsewhere'), path.join(site, 'elsewhere'));
  fs.symlinkSync('/proc/self/environ', path.join(site, 'environ.txt'));
  fs.symlinkSync('index.html', path.join(site, 'alias.html'));
  for (const url of ['/secret.txt', '/elsewhere/notes.txt', '/environ.txt', '/%2e%2e/secret.txt', '/../secret.txt']) {
    const r = await get(url);
    assert.equal(r.status, 404, url);
    assert.ok(!r.body.toString().includes('password'), url);
  }
  assert.equal((await get('/alias.html')).status, 200, 'a link inside the folder is served');
});

test('only requests by a loopback name or the listening address are answered', async () => {
  for (const host of [`127.0.0.1:${port}`, `localhost:${port}`, 'LOCALHOST', `[::1]:${port}`])
    assert.equal((await get('/', { host })).status, 200, host);
  for (const host of [`evil.example:${port}`, 'evil.example', '127.0.0.1.evil.example', 'a b'])
    assert.equal((await get('/', { host })).status, 421, JSON.stringify(host));
});

test('a file that changes, vanishes or cannot be read fails its request alone', async () => {
  const file = path.join(site, 'changing.json');
  for (let i = 0; i < 30; ++i) {
    // Replaced in place, removed, made a folder, made unreadable, back again: every request is
    // answered and the next one still works.
    fs.rmSync(file, { recursive: true, force: true });
    if (i % 5 === 0) fs.mkdirSync(file);
    else if (i % 5 === 1) fs.symlinkSync(path.join(site, 'nowhere'), file);
    else fs.writeFileSync(file, JSON.stringify({ i }), { mode: i % 5 === 2 ? 0o000 : 0o644 });
    const [a, b] = await Promise.all([get('/changing.json'), get('/changing.json', { method: 'HEAD' })]);
    assert.ok([200, 404, 500].includes(a.status), `${i}: ${a.status}`);
    assert.ok([200, 404, 500].includes(b.status), `${i}: ${b.status}`);
  }
  assert.equal((await get('/')).status, 200, 'the server still answers');
});

// Another process replaces the file again and again (a new file renamed over it, as a build does),
// each version of its own length and byte. Every answer is one whole version: its length, its ETag
// and its body of one file, gzipped or not, whole or a range.
test('a file replaced while it is served is answered as one version or the other', async () => {
  const file = path.join(site, 'replaced.txt');
  const version = (k) => Buffer.alloc(20000 + 7919 * k, 65 + k);
  const versions = 8;
  fs.writeFileSync(file, version(0));
  const replacer = spawn(process.execPath, ['-e', `
    const fs = require('fs');
    for (let i = 0; ; ++i) {
      const k = i % ${versions};
      fs.writeFileSync(${JSON.stringify(file)} + '.new', Buffer.alloc(20000 + 7919 * k, 65 + k));
      fs.renameSync(${JSON.stringify(file)} + '.new', ${JSON.stringify(file)});
    }`], { stdio: 'ignore' });
  try {
    const seen = new Set();
    for (let round = 0; round < 60; ++round) {
      const asks = [{}, { 'Accept-Encoding': 'gzip' }, { Range: 'bytes=1000-' }, {}];
      const answers = await Promise.all(asks.map((headers) => get('/replaced.txt', { headers })));
      answers.forEach((r, i) => {
        const body = r.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(r.body) : r.body;
        const size = r.status === 206 ? Number(r.headers['content-range'].split('/')[1]) : body.length;
        const k = (size - 20000) / 7919;
        assert.ok(Number.isInteger(k) && k >= 0 && k < versions, `${round}/${i}: a body of ${size} bytes`);
        const expected = r.status === 206 ? version(k).subarray(1000) : version(k);
        assert.equal(r.status, i === 2 ? 206 : 200, `${round}/${i}`);
        assert.ok(body.equals(expected), `${round}/${i}: the body is not version ${k} whole`);
        assert.equal(Number(r.headers['content-length']), r.body.length, `${round}/${i}`);
        assert.ok(r.headers.etag.startsWith(`"${size.toString(36)}-`), `${round}/${i}: ETag ${r.headers.etag}, ${size} bytes`);
        seen.add(k);
      });
    }
    assert.ok(seen.size > 1, 'the file was replaced while it was served');
  } finally {
    replacer.kill();
  }
});

test('a single byte range is answered with 206, one it cannot meet with 416', async () => {
  fs.writeFileSync(path.join(site, 'digits.txt'), '0123456789');
  const { etag } = (await get('/digits.txt')).headers;
  const cases = [
    // [Range, other headers, status, body, Content-Range]
    ['bytes=2-4', {}, 206, '234', 'bytes 2-4/10'],
    ['bytes=7-', {}, 206, '789', 'bytes 7-9/10'],
    ['bytes=-3', {}, 206, '789', 'bytes 7-9/10'],
    ['bytes=-30', {}, 206, '0123456789', 'bytes 0-9/10'],
    ['bytes=5-100', {}, 206, '56789', 'bytes 5-9/10'],
    ['bytes=0-0', { 'Accept-Encoding': 'gzip' }, 206, '0', 'bytes 0-0/10'],  // of the file, not its gzip
    ['bytes=2-4', { 'If-Range': etag }, 206, '234', 'bytes 2-4/10'],
    ['bytes=10-', {}, 416, '', 'bytes */10'],
    ['bytes=-0', {}, 416, '', 'bytes */10'],
    // The whole file: another version asked for, several ranges, another unit, no range at all.
    ['bytes=2-4', { 'If-Range': '"another"' }, 200, '0123456789', undefined],
    ['bytes=0-1,4-5', {}, 200, '0123456789', undefined],
    ['lines=0-1', {}, 200, '0123456789', undefined],
    ['bytes=5-2', {}, 200, '0123456789', undefined],
    ['bytes=x-', {}, 200, '0123456789', undefined],
  ];
  for (const [range, headers, status, body, contentRange] of cases) {
    const r = await get('/digits.txt', { headers: { Range: range, ...headers } });
    const what = `${range} ${JSON.stringify(headers)}`;
    assert.equal(r.status, status, what);
    assert.equal(r.body.toString(), body, what);
    assert.equal(r.headers['content-range'], contentRange, what);
    assert.equal(r.headers['content-encoding'], undefined, what);
  }
  const head = await get('/digits.txt', { method: 'HEAD', headers: { Range: 'bytes=2-4' } });
  assert.equal(head.status, 200, 'a HEAD is of the whole file');
  assert.equal(head.headers['content-length'], '10');
  assert.equal(head.headers['accept-ranges'], 'bytes');
});

// The raw answer to a request written as it is, up to the server closing the connection.
function rawExchange(request) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end(request));
    let text = '';
    socket.on('data', (c) => { text += c; });
    socket.on('close', () => resolve(text));
    socket.on('error', reject);
  });
}

test('methods it does not serve are answered with the ones it does', async () => {
  for (const [method, status] of [['CONNECT', 405], ['POST', 405], ['DELETE', 405], ['BREW', 501]]) {
    const target = method === 'CONNECT' ? `127.0.0.1:${port}` : '/index.html';
    const text = await rawExchange(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
    assert.match(text, new RegExp(`^HTTP/1.1 ${status} `), method);
    assert.match(text, /\r\nallow: GET, HEAD\r\n/i, method);
  }
  assert.equal((await get('/')).status, 200, 'the server still answers');
});

// The server's open descriptors of files under the served folder.
function openFilesUnder(dir) {
  let count = 0;
  for (const fd of fs.readdirSync('/proc/self/fd')) {
    try {
      if (fs.readlinkSync(`/proc/self/fd/${fd}`).startsWith(dir)) ++count;
    } catch {
      // closed meanwhile
    }
  }
  return count;
}

// Requests dropped while the server opens their file (its file-system work held up: every thread
// of node's pool waits on a FIFO meanwhile), then one dropped after its first bytes: each closes its
// file once it is done with it, not when the garbage collector comes by.
test('a request dropped half-way closes its file', async () => {
  const big = path.join(site, 'dropped.bin');
  fs.closeSync(fs.openSync(big, 'w'));
  fs.truncateSync(big, 256 << 20);
  const realSite = fs.realpathSync(site);
  const answered = [];
  const onRequest = (req, res) => answered.push(new Promise((resolve) => res.on('close', resolve)));
  server.on('request', onRequest);
  // A file left to the garbage collector is either still open below or named in a warning.
  const collected = [];
  const onWarning = (w) => /on garbage collection/.test(w.message) && collected.push(w.message);
  process.on('warning', onWarning);
  const threads = Number(process.env.UV_THREADPOOL_SIZE) || 4;
  const fifos = [];
  try {
    for (let i = 0; i < threads; ++i) {
      const fifo = path.join(tmp, `hold-${i}`);
      spawnSync('mkfifo', [fifo]);
      fifos.push({ fifo, reader: fs.promises.open(fifo, 'r') });  // a pool thread waits for a writer
    }
    const sockets = [];
    for (let i = 0; i < 12; ++i) {
      const socket = net.connect(port, '127.0.0.1', () =>
        socket.write(`GET /dropped.bin HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`));
      socket.on('error', () => {});
      sockets.push(socket);
    }
    while (answered.length < sockets.length) await new Promise((r) => setTimeout(r, 5));
    for (const socket of sockets) socket.destroy();
    await Promise.all(answered);  // every request is gone before its file is open
    for (const { fifo, reader } of fifos) {
      fs.closeSync(fs.openSync(fifo, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK));
      await (await reader).close();
    }
    await new Promise((resolve) => {
      const req = http.get({ host: '127.0.0.1', port, path: '/dropped.bin' }, (res) => {
        res.once('data', () => req.destroy());
      });
      req.on('close', resolve);
      req.on('error', () => {});
    });
    assert.equal((await get('/')).status, 200, 'the server still answers');
    for (let i = 0; i < 200 && openFilesUnder(realSite) > 0; ++i) await new Promise((r) => setTimeout(r, 25));
    assert.equal(openFilesUnder(realSite), 0, 'files of dropped requests are still open');
    await new Promise((r) => setImmediate(r));
    assert.deepEqual(collected, []);
  } finally {
    server.off('request', onRequest);
    process.off('warning', onWarning);
    for (const { fifo } of fifos) {
      try {
        fs.closeSync(fs.openSync(fifo, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK));
      } catch {
        // released already
      }
    }
    fs.rmSync(big);
  }
});

test('a large file is streamed, not read whole', async () => {
  const big = path.join(site, 'big.bin');
  const size = 3 * 1024 ** 3;  // beyond what one Buffer may hold
  fs.closeSync(fs.openSync(big, 'w'));
  fs.truncateSync(big, size);
  try {
    const head = await get('/big.bin', { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(Number(head.headers['content-length']), size);
    // The first bytes arrive; the request is then dropped.
    const first = await new Promise((resolve, reject) => {
      const req = http.get({ host: '127.0.0.1', port, path: '/big.bin' }, (res) => {
        res.once('data', (chunk) => {
          resolve({ status: res.statusCode, bytes: chunk.length });
          req.destroy();
        });
      });
      req.on('error', (e) => (e.code === 'ECONNRESET' ? null : reject(e)));
    });
    assert.equal(first.status, 200);
    assert.ok(first.bytes > 0);
  } finally {
    fs.rmSync(big);
  }
  assert.equal((await get('/')).status, 200, 'the server still answers');
});

test('a bad --port gets one line, not a stack', () => {
  for (const bad of ['abc', '-1', '65536', '80.5', '']) {
    const r = spawnSync(process.execPath, [path.join(here, '../serve.mjs'), '--dir', site, '--port', bad],
      { encoding: 'utf8', timeout: 10000 });
    assert.equal(r.status, 2, `${bad}: ${r.stderr}`);
    assert.equal(r.stderr.trim().split('\n').length, 1, r.stderr);
    assert.match(r.stderr, /^serve: --port .* is not a port/);
  }
});
