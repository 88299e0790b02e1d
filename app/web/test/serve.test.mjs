// The web server under faults: files that change, vanish or lead elsewhere while it serves, a
// request by another site's name, a bad port. Each answers one request and the server goes on.
//
//   node --test serve.test.mjs

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'll-serve-'));
const site = path.join(tmp, 'site');
let server, port;

function get(pathname, { host, method = 'GET' } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method,
      headers: { Host: host ?? `127.0.0.1:${port}` } }, (res) => {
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
