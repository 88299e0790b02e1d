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

function paint() {
  if (!painter || !words) return;
  painter.paint(words, new Float32Array(words.buffer, 0, words.length), 0, words.length);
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
      const face = new FontFace(family, `url("${m.url}")`);
      self.fonts.add(face);
      fontReady = face.load().catch((e) => console.error(`font ${m.url}: ${e.message || e}`));
    }
  } else if (m.type === 'preload') {
    for (const file of m.files) painter.picture(file);
  } else if (m.type === 'size') {
    painter.setSize(m.width, m.height);
    paint();
  } else if (m.type === 'texts') {
    for (let k = 0; k < m.texts.length; ++k) texts[m.first + k] = m.texts[k];
  } else if (m instanceof Uint32Array) {
    words = m;
    if (fontReady) await fontReady;
    paint();
    self.postMessage(performance.timeOrigin + performance.now());
  }
};
