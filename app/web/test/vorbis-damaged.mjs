// The page's own Vorbis decoder (build/web/vorbis.wasm) on damaged files made from a bundled clip:
// cut short, or with a header field changed to what no encoder writes. Each is refused (or, cut
// inside the sound, decodes what is there), none traps, and a refused file leaves nothing behind
// in the module's memory. A decode that traps is followed by a fresh instance.
//   node --test vorbis-damaged.mjs          (LL_WEB_DIR overrides build/web)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { loadVorbis } from '../shell/vorbis.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../..');
const webDir = path.resolve(process.env.LL_WEB_DIR || path.join(repo, 'build/web'));
const clipName = 'audio/numbers/count-8.ogg';
const clip = fs.readFileSync(path.join(webDir, 'content', clipName));

// The clip with `edit` applied to a copy of its bytes.
function damaged(edit) {
  const b = Buffer.from(clip);
  edit(b);
  return b;
}
const at = (marker) => clip.indexOf(Buffer.from(marker, 'latin1'));
const id = at('\x01vorbis');       // the identification header
const comments = at('\x03vorbis') + 7;  // the comment header's vendor length
const vendor = clip.readUInt32LE(comments);
const book = at('BCV');            // the first codebook: dimensions, then entries (24 bits), then flags
const sound = clip.indexOf(Buffer.from('OggS'), comments);  // the first page of sound

const refused = [
  ['cut inside the first page', () => clip.subarray(0, 40)],
  ['cut inside the comment header', () => clip.subarray(0, 158)],
  ['cut inside the setup header', () => clip.subarray(0, 2035)],
  ['no vendor length (the comment count is then read from the vendor\'s name)',
    () => damaged((b) => b.writeUInt32LE(0, comments))],
  ['a vendor length past the packet', () => damaged((b) => b.writeUInt32LE(0x7ffffff0, comments))],
  ['a comment count past the packet', () => damaged((b) => b.writeUInt32LE(0x3fffffff, comments + 4 + vendor))],
  ['three channels', () => damaged((b) => { b[id + 11] = 3; })],
  ['a sample rate of 0', () => damaged((b) => b.writeUInt32LE(0, id + 12))],
  ['a sample rate of 4 GHz', () => damaged((b) => b.writeUInt32LE(0xffffffff, id + 12))],
  ['a block of 16,384 samples', () => damaged((b) => { b[id + 28] = 0xe8; })],
  ['a codebook of 16 M entries', () => damaged((b) => b.writeUIntLE(0xffffff, book + 5, 3))],
  ['a sparse codebook of 13 M entries', () => damaged((b) => {
    b.writeUIntLE(0xc80000, book + 5, 3);
    b[book + 8] = (b[book + 8] & ~3) | 2;
  })],
  ['no codebook where one begins', () => damaged((b) => { b[book] = 0x41; })],
];

test('damaged files are refused, and a refused file leaves nothing behind', async () => {
  assert.ok(id > 0 && comments > id && book > comments && sound > book, `the markers of ${clipName}`);
  const vorbis = await loadVorbis(fs.readFileSync(path.join(webDir, 'vorbis.wasm')));
  const accepted = refused.filter(([, make]) => vorbis.decode(make()) !== null).map(([name]) => name);
  assert.deepEqual(accepted, [], 'each damaged file is refused');
  const memory = vorbis.memoryBytes();
  for (let round = 0; round < 20; ++round) for (const [, make] of refused) vorbis.decode(make());
  assert.equal(vorbis.memoryBytes(), memory, 'twenty more rounds of them take no more memory');
  assert.ok(vorbis.decode(clip), 'the clip itself still decodes');
});

test('a clip cut inside its sound decodes the sound that is there', async () => {
  const vorbis = await loadVorbis(fs.readFileSync(path.join(webDir, 'vorbis.wasm')));
  const whole = vorbis.decode(clip);
  const cut = vorbis.decode(clip.subarray(0, Math.floor((sound + clip.length) / 2)));
  assert.ok(cut && cut.frames > 0 && cut.frames < whole.frames, `${cut && cut.frames} of ${whole.frames} frames`);
});

// A stand-in for vorbis.wasm: its decode counts the decodes its instance has served (given as the
// sample rate), and traps on a file whose first byte is 255.
function trappingModule() {
  const section = (kind, body) => [kind, body.length, ...body];
  const name = (s) => [s.length, ...Buffer.from(s)];
  const vector = (items) => [items.length, ...items.flat()];
  const types = vector([[0x60, 1, 0x7f, 1, 0x7f], [0x60, 1, 0x7f, 0], [0x60, 2, 0x7f, 0x7f, 1, 0x7f]]);
  const exports = vector([[...name('memory'), 2, 0], [...name('ll_alloc'), 0, 0], [...name('ll_free'), 0, 1],
    [...name('ll_vorbis_release'), 0, 2], [...name('ll_vorbis_decode'), 0, 3]]);
  const decode = [
    0x20, 0, 0x2d, 0, 0, 0x41, 0xff, 0x01, 0x46, 0x04, 0x40, 0x00, 0x0b,  // if data[0] == 255: trap
    0x41, 0, 0x41, 0, 0x28, 2, 0, 0x41, 1, 0x6a, 0x36, 2, 0,              // [0] += 1
    0x41, 0xc0, 0, 0x41, 1, 0x36, 2, 0,                                   // channels = 1
    0x41, 0xc4, 0, 0x41, 0, 0x28, 2, 0, 0x36, 2, 0,                       // rate = [0]
    0x41, 0xc0, 0, 0x0b];                                                 // the result at 64
  const body = (code) => [code.length + 1, 0, ...code];  // no locals
  const bodies = vector([body([0x41, 0x80, 0x08, 0x0b]), body([0x0b]), body([0x0b]), body(decode)]);
  return new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...section(1, types), ...section(3, [4, 0, 1, 1, 2]),
    ...section(5, [1, 0, 1]), ...section(7, exports), ...section(10, bodies)]);
}

test('after a decode that traps, the next one has a fresh instance', async () => {
  const vorbis = await loadVorbis(trappingModule());
  assert.equal(vorbis.decode([1]).sampleRate, 1);
  assert.equal(vorbis.decode([1]).sampleRate, 2, 'one instance decodes file after file');
  assert.throws(() => vorbis.decode([255]), WebAssembly.RuntimeError);
  assert.equal(vorbis.decode([1]).sampleRate, 1, 'a trap: the next decode is the first of a new instance');
});
