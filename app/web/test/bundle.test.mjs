// The bundler on content folders that `check` judges: links inside the folder are shipped as their
// files, links leading out and keys given twice are refused, and the service worker's version
// changes when only the worker's code does.
//
//   node --test bundle.test.mjs

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'll-bundle-'));
after(() => fs.rmSync(tmp, { recursive: true, force: true }));

// A copy of the bundler with its page, so a test may change the page's files.
const app = path.join(tmp, 'app');
fs.mkdirSync(app);
fs.copyFileSync(path.join(here, '../bundle.mjs'), path.join(app, 'bundle.mjs'));
fs.cpSync(path.join(here, '../shell'), path.join(app, 'shell'), { recursive: true });
fs.cpSync(path.join(here, '../icons'), path.join(app, 'icons'), { recursive: true });
const core = path.join(tmp, 'core');
fs.mkdirSync(core);
fs.writeFileSync(path.join(core, 'core.js'), '// core\n');
fs.writeFileSync(path.join(core, 'core.wasm'), '\0asm');
fs.writeFileSync(path.join(core, 'vorbis.wasm'), '\0asm');

let count = 0;
// A content folder: a menu scene and one sound, then whatever `change` makes of it.
function contentWith(change = () => {}) {
  const dir = path.join(tmp, `content-${++count}`);
  fs.mkdirSync(path.join(dir, 'scenes'), { recursive: true });
  fs.mkdirSync(path.join(dir, 'audio'));
  fs.writeFileSync(path.join(dir, 'scenes/menu.json'), '{"scene": "Main Menu", "objects": []}\n');
  fs.writeFileSync(path.join(dir, 'audio/a.ogg'), 'OggS');
  fs.writeFileSync(path.join(dir, 'audio/index.json'),
    '{"audio/a.ogg": {"frames": 1, "sampleRate": 8000, "channels": 1}}\n');
  change(dir);
  return dir;
}

function bundle(content) {
  const out = path.join(tmp, `out-${++count}`);
  const r = spawnSync(process.execPath, [path.join(app, 'bundle.mjs'), '--core', core, '--content', content, '--out', out],
    { encoding: 'utf8', env: { ...process.env, NODE_PATH: process.env.NODE_PATH || '/usr/share/nodejs' } });
  const version = r.status === 0 ? /const VERSION = '([^']*)'/.exec(fs.readFileSync(path.join(out, 'sw.js'), 'utf8'))[1] : null;
  return { status: r.status, err: r.stderr, out, version };
}

test('a sound that is a link inside the content folder is shipped as its file', () => {
  const r = bundle(contentWith((dir) => {
    fs.symlinkSync('a.ogg', path.join(dir, 'audio/alias.ogg'));
    fs.symlinkSync('audio', path.join(dir, 'sounds'));
  }));
  assert.equal(r.status, 0, r.err);
  const listed = JSON.parse(fs.readFileSync(path.join(r.out, 'bundle.json'), 'utf8')).assets;
  assert.ok(listed.includes('audio/alias.ogg') && listed.includes('sounds/a.ogg'), listed.join(' '));
  assert.equal(fs.readFileSync(path.join(r.out, 'content/audio/alias.ogg'), 'utf8'), 'OggS');
});

test('a link leading out of the content folder is refused with a message', () => {
  const r = bundle(contentWith((dir) => fs.symlinkSync(path.join(tmp, 'app/bundle.mjs'), path.join(dir, 'audio/out.ogg'))));
  assert.equal(r.status, 1);
  assert.equal(r.err, 'bundle: audio/out.ogg: a link that leads outside the content folder\n');
});

test('a key given twice is refused, as the core refuses it', () => {
  const scene = bundle(contentWith((dir) =>
    fs.writeFileSync(path.join(dir, 'scenes/menu.json'), '{"scene": "Main Menu", "objects": [], "scene": "Other"}')));
  assert.equal(scene.status, 1);
  assert.match(scene.err, /^bundle: scenes\/menu.json: .*the key "scene" is given twice\n$/);
  const index = bundle(contentWith((dir) => fs.writeFileSync(path.join(dir, 'audio/index.json'),
    '{"audio/a.ogg": {"frames": 1, "sampleRate": 8000, "channels": 1, "frames": 2}}')));
  assert.equal(index.status, 1);
  assert.match(index.err, /the key "frames" is given twice/);
  const nested = bundle(contentWith((dir) => fs.writeFileSync(path.join(dir, 'scenes/menu.json'),
    '{"scene": "Main Menu", "objects": [{"name": "a", "x": "\\"name\\"", "name": "b"}]}')));
  assert.match(nested.err, /the key "name" is given twice/);
  const fine = bundle(contentWith((dir) => fs.writeFileSync(path.join(dir, 'scenes/menu.json'),
    '{"scene": "Main Menu", "objects": [{"name": "a"}, {"name": "b", "c": {"name": "d"}}]}')));
  assert.equal(fine.status, 0, fine.err);
});

test('a change of the service worker alone makes a new version', () => {
  const content = contentWith();
  const before = bundle(content);
  fs.appendFileSync(path.join(app, 'shell/sw.js'), '\n// a change of the worker alone\n');
  const after = bundle(content);
  assert.equal(before.status, 0, before.err);
  assert.equal(after.status, 0, after.err);
  assert.notEqual(after.version, before.version);
  assert.equal(bundle(content).version, after.version, 'the same files make the same version');
});
