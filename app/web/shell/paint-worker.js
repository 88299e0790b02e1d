// Paints the stage off the main thread: the page hands over its canvas once, then posts each
// frame's draw commands (and the texts new since the last frame); this worker draws them and
// answers with the time it painted, so at most one frame is ever on its way and a slow screen
// never queues up.

import { Painter } from './draw.js';

let painter = null;
let words = null;
let fontReady = null;
let family = '';
const texts = [];

let floats = null;
function paint() {
  if (!painter || !words) return;
  if (!floats || floats.buffer !== words.buffer) floats = new Float32Array(words.buffer);
  painter.paint(words, floats, 0, words.length);
}

// Frames from memory shared with the page: the newest one complete (an even sequence number, the
// same before and after the copy, and its texts here) is taken at each animation frame. After a
// while with no new frame (a scene at rest) the worker stops looking and says so in the header's
// last word; the page's next frame wakes it with a message (screen.js), so a screen at rest costs
// the worker nothing.
const REST_AFTER_FRAMES = 30;
let shared = null;
let taken = 0;
let first = true;
let looking = false;
let unchanged = 0;
const nextFrame = self.requestAnimationFrame ? (f) => self.requestAnimationFrame(f) : (f) => setTimeout(f, 16);
function look() {
  if (looking) return;
  looking = true;
  unchanged = 0;
  nextFrame(takeShared);
}
function rest() {
  looking = false;
  Atomics.store(shared, 3, 1);
  // A frame written meanwhile, whose page saw no rest yet: looked at after all (unless the page has
  // taken the rest back and sent its wake-up already).
  if (Atomics.load(shared, 0) !== taken && Atomics.exchange(shared, 3, 0) === 1) look();
}
async function takeShared() {
  if (!shared) {
    looking = false;
    return;
  }
  const seq = Atomics.load(shared, 0);
  if (seq === taken || seq % 2 === 1 || shared[2] > texts.length) {
    if (seq === taken && ++unchanged >= REST_AFTER_FRAMES) rest();
    else nextFrame(takeShared);
    return;
  }
  unchanged = 0;
  nextFrame(takeShared);
  const length = shared[1];
  if (!words || words.buffer.byteLength < length * 4 || words.buffer instanceof SharedArrayBuffer)
    words = new Uint32Array(new ArrayBuffer(4 * (length + (length >> 1) + 256)), 0, length);
  else
    words = new Uint32Array(words.buffer, 0, length);
  words.set(new Uint32Array(shared.buffer, 4 * 4, length));
  if (Atomics.load(shared, 0) !== seq) return;  // written again meanwhile: the next one is taken
  taken = seq;
  if (fontReady) await fontReady;
  paint();
  if (first) {
    first = false;
    self.postMessage(performance.timeOrigin + performance.now());
  }
}

function loadPicture(url) {
  return fetch(url)
    .then((r) => (r.ok ? r.blob() : Promise.reject(new Error(`${r.status} ${r.statusText}`))))
    .then((blob) => createImageBitmap(blob));
}

self.onmessage = async (event) => {
  const m = event.data;
  if (m.type === 'init') {
    family = m.family;
    painter = new Painter(m.canvas, (id) => texts[id], (file) => loadPicture(m.base + file), paint);
    painter.setSize(m.width, m.height);
  } else if (m.type === 'font') {
    if (m.url && self.FontFace) {
      // Fetched as any other file, not by the font loader: the service worker then finds it in the
      // HTTP cache (Firefox keeps a font loader's fetches apart) and it crosses the network once.
      fontReady = fetch(m.url)
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${r.status} ${r.statusText}`))))
        .then((data) => {
          const face = new FontFace(family, data);
          self.fonts.add(face);
          return face.load();
        })
        .catch((e) => console.error(`font ${m.url}: ${e.message || e}`));
    }
  } else if (m.type === 'preload') {
    for (const file of m.files) painter.picture(file);
  } else if (m.type === 'size') {
    painter.setSize(m.width, m.height);
    paint();
  } else if (m.type === 'shared') {
    shared = m.frame;
    taken = 0;
    look();
  } else if (m.type === 'wake') {
    look();
  } else if (m.type === 'texts') {
    for (let k = 0; k < m.texts.length; ++k) texts[m.first + k] = m.texts[k];
  } else if (m instanceof Uint32Array) {
    words = m;
    if (fontReady) await fontReady;
    paint();
    self.postMessage(performance.timeOrigin + performance.now());
  }
};
