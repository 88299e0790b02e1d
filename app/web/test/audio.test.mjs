// The page's sound layer (shell/audio.js) against a stand-in for WebAudio that records what is
// started, stopped and turned up or down. The core hands it the sources playing in each frame and
// the scene's clip files only when they change: every start, restart, stop, volume and scene
// change must still reach the speakers in the frame it happens.
//
//   node --test audio.test.mjs

import assert from 'node:assert/strict';
import { test } from 'node:test';

globalThis.location = { search: '' };
const { Sound } = await import('../shell/audio.js');

// A stand-in for the decoding worker: records what it is sent; the test answers for it.
const workers = [];
globalThis.Worker = class {
  constructor() {
    this.sent = [];
    this.terminated = false;
    workers.push(this);
  }
  postMessage(message) { this.sent.push(message); }
  terminate() { this.terminated = true; }
  answer(data) { this.onmessage({ data }); }
};

class FakeContext {
  constructor(log) {
    this.log = log;
    this.currentTime = 0;
    this.state = 'running';
    this.destination = {};
  }
  suspend() { this.state = 'suspended'; return Promise.resolve(); }
  resume() { this.state = 'running'; return Promise.resolve(); }
  createGain() {
    const log = this.log;
    return { gain: { value: 1, setValueAtTime(v) { this.value = v; log.push(`volume ${v}`); } }, connect() {}, disconnect() {} };
  }
  createBuffer(channels, frames, sampleRate) {
    return { channels, frames, sampleRate, duration: frames / sampleRate, copyToChannel() {} };
  }
  decodeAudioData(data, resolve, reject) {
    reject(new Error('refused'));
  }
  createBufferSource() {
    const log = this.log;
    const src = {
      buffer: null, loop: false, connect() {}, disconnect() {},
      start(when, offset) { log.push(`start ${src.buffer.file} at ${offset}`); },
      stop() { log.push(`stop ${src.buffer.file}`); },
    };
    return src;
  }
}

// A sound layer unlocked on the stand-in, each clip "decoded" (10 s long) once asked for.
function makeSound() {
  const log = [];
  const sound = new Sound('content/', 44100);
  sound.ctx = new FakeContext(log);
  sound.buses = { music: sound.ctx.createGain(), voice: sound.ctx.createGain() };
  sound.fetch = () => Promise.resolve(new ArrayBuffer(4));
  sound.decode = (file) => Promise.resolve({ duration: 10, file });
  log.length = 0;
  return { sound, log };
}
const voice = (id, file, more = {}) => ({ id, file, playing: true, loop: false, music: false, starts: 1, volume: 1,
  length: 10, position: 0, ...more });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// Frames of one scene (clip set version 1): the voices reported in each, and what is heard then.
const cases = [
  { name: 'a voice starts at the position the core has when it first plays',
    frames: [[voice(1, 'a.ogg', { position: 0.25 })]], heard: [['start a.ogg at 0.25']] },
  { name: 'a voice reported again in later frames is left playing',
    frames: [[voice(1, 'a.ogg')], [voice(1, 'a.ogg', { position: 0.02 })], [voice(1, 'a.ogg', { position: 0.04 })]],
    heard: [['start a.ogg at 0'], [], []] },
  { name: 'a voice no longer reported stops in that frame',
    frames: [[voice(1, 'a.ogg'), voice(2, 'b.ogg')], [voice(2, 'b.ogg')], []],
    heard: [['start a.ogg at 0', 'start b.ogg at 0'], ['stop a.ogg'], ['stop b.ogg']] },
  { name: 'a restart within one frame (the start count grew) starts the clip again',
    frames: [[voice(1, 'a.ogg', { position: 3 })], [voice(1, 'a.ogg', { starts: 2, position: 0 })]],
    heard: [['start a.ogg at 3'], ['stop a.ogg', 'start a.ogg at 0']] },
  { name: 'a change of volume reaches the playing clip',
    frames: [[voice(1, 'a.ogg')], [voice(1, 'a.ogg', { volume: 0.5 })], [voice(1, 'a.ogg', { volume: 0.5 })]],
    heard: [['start a.ogg at 0'], ['volume 0.5'], []] },
  { name: 'a looping voice past its clip\'s end starts where the loop has got to',
    frames: [[voice(1, 'a.ogg', { loop: true, position: 12.5 })]], heard: [['start a.ogg at 2.5']] },
];

for (const c of cases) {
  test(c.name, async () => {
    const { sound, log } = makeSound();
    const clips = { version: 1, files: ['a.ogg', 'b.ogg'] };
    sound.update(clips, []);
    await settle();
    await settle();
    const heard = [];
    for (const voices of c.frames) {
      log.length = 0;
      sound.update(clips, voices);
      heard.push([...log]);
    }
    assert.deepEqual(heard, c.heard);
  });
}

test('paused, nothing sounds; on resuming, what the core plays by then starts where it has got to', async () => {
  const { sound, log } = makeSound();
  const clips = { version: 1, files: ['a.ogg'] };
  sound.update(clips, []);
  await settle();
  sound.pause();
  sound.update(clips, [voice(1, 'a.ogg', { position: 1 })]);
  assert.deepEqual(log, []);
  sound.resume();
  sound.update(clips, [voice(1, 'a.ogg', { position: 1.5 })]);
  assert.deepEqual(log, ['start a.ogg at 1.5']);
});

test('a new clip set lets the last scene\'s clips go and decodes the new ones, a playing one first', async () => {
  const { sound, log } = makeSound();
  const first = { version: 1, files: ['a.ogg', 'b.ogg'] };
  sound.update(first, [voice(1, 'a.ogg')]);
  await settle();
  await settle();
  assert.deepEqual([...sound.decoded.keys()].sort(), ['a.ogg', 'b.ogg']);
  sound.update(first, [voice(1, 'a.ogg')]);
  assert.deepEqual(log, ['start a.ogg at 0']);

  log.length = 0;
  const next = { version: 2, files: ['c.ogg', 'd.ogg'] };
  sound.update(next, [voice(7, 'd.ogg', { position: 0.1 })]);
  assert.deepEqual([...sound.decoded.keys()], [], 'the last scene\'s clips are let go');
  assert.deepEqual(log, ['stop a.ogg'], 'its voice stops; the new one waits for its clip');
  assert.equal(sound.decoding, 'd.ogg', 'the clip playing is decoded first');
  await settle();
  sound.update(next, [voice(7, 'd.ogg', { position: 0.2 })]);
  assert.deepEqual(log, ['stop a.ogg', 'start d.ogg at 0.2'], 'it starts once decoded, where the core has got to');
  await settle();
  await settle();
  assert.deepEqual([...sound.decoded.keys()].sort(), ['c.ogg', 'd.ogg']);

  log.length = 0;
  sound.update(next, [voice(7, 'd.ogg', { position: 0.3 })]);
  assert.equal(sound.decoding, null, 'the same version asks for nothing again');
  assert.deepEqual(log, []);
});

test('before the first tap nothing is kept; the clip set given then is the one decoded once sound is allowed', async () => {
  const { sound, log } = makeSound();
  const ctx = sound.ctx;
  sound.ctx = null;  // not unlocked yet
  const clips = { version: 3, files: ['m.ogg'] };
  sound.update(clips, [voice(1, 'm.ogg', { music: true })]);
  assert.equal(sound.decoding, null);
  sound.ctx = ctx;
  sound.update(clips, [voice(1, 'm.ogg', { music: true, position: 2 })]);
  assert.equal(sound.decoding, 'm.ogg');
  await settle();
  await settle();
  sound.update(clips, [voice(1, 'm.ogg', { music: true, position: 2.1 })]);
  assert.deepEqual(log, ['start m.ogg at 2.1']);
});

// A frame whose sound changed only in positions is not handed to a layer that is settled: it must
// be settled only when it has nothing left to do.
test('the layer is settled only when every voice playing sounds and nothing waits to be decoded', async () => {
  const { sound } = makeSound();
  const clips = { version: 1, files: ['a.ogg', 'b.ogg'] };
  sound.update(clips, [voice(1, 'a.ogg')]);
  assert.equal(sound.settled, false, 'a.ogg is being decoded');
  await settle();
  await settle();
  sound.update(clips, [voice(1, 'a.ogg')]);
  assert.equal(sound.settled, true, 'a.ogg sounds, b.ogg is decoded');
  sound.update(clips, [voice(1, 'a.ogg'), voice(2, 'c.ogg')]);
  assert.equal(sound.settled, false, 'c.ogg is no clip of the scene: it cannot sound');
  sound.update(clips, [voice(1, 'a.ogg')]);
  assert.equal(sound.settled, true);
  for (const [what, act] of [['paused', () => sound.pause()], ['resumed', () => sound.resume()],
    ['stopped', () => sound.stopAll()], ['unlocked again', () => sound.unlock()]]) {
    sound.update(clips, [voice(1, 'a.ogg')]);
    act();
    assert.equal(sound.settled, false, what);
  }
});

test('a clip that cannot be played is tried once, then is silent while the rest sounds', async () => {
  const { sound, log } = makeSound();
  sound.decode = (file) => (file === 'bad.ogg' ? Promise.reject(new Error('damaged')) : Promise.resolve({ duration: 10, file }));
  const errors = [];
  const consoleError = console.error;
  console.error = (line) => errors.push(line);
  try {
    const clips = { version: 1, files: ['bad.ogg', 'a.ogg'] };
    for (let frame = 0; frame < 30; ++frame) {
      sound.update(clips, [voice(1, 'bad.ogg', { music: true, position: frame / 60 }), voice(2, 'a.ogg')]);
      await settle();
    }
    assert.equal(sound.tries.get('bad.ogg'), 1, 'one decode in 30 frames');
    assert.deepEqual(log, ['start a.ogg at 0'], 'the other clip sounds, the damaged one is silent');
    assert.equal(sound.settled, true, 'nothing is left to do');
    sound.update({ version: 2, files: ['bad.ogg'] }, [voice(3, 'bad.ogg')]);
    await settle();
    assert.equal(sound.tries.get('bad.ogg'), 1, 'nor in the next scene');
    assert.deepEqual(errors, ['audio: bad.ogg: cannot be played, it stays silent: damaged']);
  } finally {
    console.error = consoleError;
  }
});

const ogg = () => new Uint8Array([0x4f, 0x67, 0x67, 0x53, 0, 2]).buffer;
const decoded = (id) => ({ id, channels: 1, sampleRate: 22050, frames: 3, planes: [new Float32Array(3)], ms: 1 });

test('a decode in the worker past its time limit ends the worker, and the next decode starts a fresh one', async () => {
  const { sound } = makeSound();
  sound.decodeLimitMs = 20;
  const first = sound.decodeInWorker('a.ogg', ogg());
  const worker = workers.at(-1);
  await new Promise((resolve) => setTimeout(resolve, 40));
  assert.equal(worker.terminated, false, 'the limit runs from the start of the decode, not of the worker');
  worker.answer({ id: worker.sent[0].id, decoding: true });
  await assert.rejects(first, /no answer in 20 ms/);
  assert.equal(worker.terminated, true);
  const second = sound.decodeInWorker('b.ogg', ogg());
  const fresh = workers.at(-1);
  assert.notEqual(fresh, worker);
  fresh.answer({ id: fresh.sent[0].id, decoding: true });
  fresh.answer(decoded(fresh.sent[0].id));
  assert.equal((await second).frames, 3);
  await new Promise((resolve) => setTimeout(resolve, 40));
  assert.equal(fresh.terminated, false, 'an answer in time stops the clock');
});

// The browser refusing an Ogg file is either a browser that cannot decode Ogg Vorbis or a damaged
// file: only the page's own decoder tells which.
for (const [name, workerAnswer, refused] of [
  ["when the page's decoder decodes it too, Ogg goes straight to the worker from then on", decoded, true],
  ["when the page's decoder fails on it too, the file is damaged and the browser still decodes Ogg",
    (id) => ({ id, error: 'damaged' }), false],
]) {
  test(`an Ogg file the browser refuses: ${name}`, async () => {
    const { sound } = makeSound();
    const info = console.info;
    console.info = () => {};
    try {
      const decoding = Sound.prototype.decode.call(sound, 'a.ogg', ogg());
      await settle();
      const worker = workers.at(-1);
      worker.answer(workerAnswer(worker.sent[0].id));
      if (refused) assert.equal((await decoding).frames, 3);
      else await assert.rejects(decoding, /refused; the page's own decoder: damaged/);
      assert.equal(sound.oggRefused, refused);
    } finally {
      console.info = info;
    }
  });
}
