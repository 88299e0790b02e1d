// Presents the core's frames on the canvas: in a worker that owns the canvas (OffscreenCanvas),
// so the main thread only runs the core and hands the commands over; or, where a browser cannot
// do that, on the main thread itself.

import { Painter } from './draw.js';

function loadImage(url) {
  const image = new Image();
  image.decoding = 'async';
  image.src = url;
  return image.decode().then(() => image);
}

class LocalScreen {
  constructor(canvas, view, { base, family, onPainted }) {
    this.dirty = true;
    this.family = family;
    this.onPainted = onPainted;
    this.painter = new Painter(canvas, (id) => this.bridge.text(id), (file) => loadImage(base + file), () => {
      this.dirty = true;
    });
    this.painter.setSize(view.width, view.height);
  }
  resize(width, height) {
    this.painter.setSize(width, height);
    this.dirty = true;
  }
  preload(files) {
    for (const f of files) this.painter.picture(f);
  }
  // The app's font; resolves once it can be drawn. Fetched as any other file, not by the font
  // loader, as the worker does (so that the service worker finds it in the HTTP cache).
  useFont(url) {
    if (!url || !document.fonts || typeof FontFace !== 'function') return Promise.resolve();
    return fetch(url)
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${r.status} ${r.statusText}`))))
      .then((data) => {
        const face = new FontFace(this.family, data);
        document.fonts.add(face);
        return face.load();
      })
      .catch((e) => console.error(`font ${url}: ${e.message || e}`));
  }
  present(bridge, changed) {
    this.bridge = bridge;
    if (!changed && !this.dirty) return;
    this.dirty = false;
    const d = bridge.drawing();
    this.painter.paint(d.u32, d.f32, d.start, d.length);
    this.onPainted(performance.timeOrigin + performance.now());
  }
}

// Where the page is cross-origin isolated, frames go through memory shared with the worker: the
// page writes the newest frame's words there and the worker takes them at its own animation frame.
// Posting a message costs the page a wake-up of the worker each frame (half a millisecond on a slow
// phone); writing shared memory costs a copy. Layout, in 32-bit words: a sequence number (odd while
// a frame is being written), the frame's length, the texts it needs, 1 while the worker rests (it
// then waits for a message), then the words.
const SHARED_HEADER = 4;

class WorkerScreen {
  // `onWork(ms)`: main-thread time spent outside the frame loop (a frame sent when the worker
  // became free), so that it counts as the app's own.
  constructor(canvas, view, { base, family, onPainted, onWork, byMessage }) {
    this.worker = new Worker(new URL('./paint-worker.js', import.meta.url), { type: 'module' });
    this.worker.onerror = (e) => console.error(`painter: ${e.message}`);
    const offscreen = canvas.transferControlToOffscreen();
    this.worker.postMessage({ type: 'init', canvas: offscreen, width: view.width, height: view.height, base, family },
      [offscreen]);
    this.busy = false;
    this.waiting = null;
    this.sentTexts = 0;
    this.out = new Uint32Array(0);  // the words of a frame, copied out of the core's memory
    this.shared = null;             // the shared frame, where the page is isolated
    this.sharing = !byMessage && globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
    // The worker answers a frame with the time it was painted, a number alone (with shared memory,
    // the first frame only).
    this.worker.onmessage = (e) => {
      if (typeof e.data !== 'number') return;
      this.busy = false;
      onPainted(e.data);
      if (this.waiting) {
        const begin = performance.now();
        this.send(this.waiting);
        if (onWork) onWork(performance.now() - begin);
      }
    };
  }
  resize(width, height) {
    this.worker.postMessage({ type: 'size', width, height });
  }
  preload(files) {
    this.worker.postMessage({ type: 'preload', files });
  }
  // The worker loads the font itself and paints nothing before it has it.
  useFont(url) {
    this.worker.postMessage({ type: 'font', url });
    return Promise.resolve();
  }
  // `changed`: the frame differs from the last (the core tells). One the same as the one the
  // worker has (a scene at rest) is not sent again: the worker keeps its last frame and paints it
  // again itself when the size changes.
  present(bridge, changed) {
    if (!changed) return;
    if (this.sharing) this.share(bridge);
    else if (this.busy) this.waiting = bridge;  // the newest frame goes when the worker is free
    else this.send(bridge);
  }
  sendTexts(bridge) {
    const count = bridge.textCount();
    if (count > this.sentTexts) {
      const texts = [];
      for (let id = this.sentTexts; id < count; ++id) texts.push(bridge.text(id));
      this.worker.postMessage({ type: 'texts', texts, first: this.sentTexts });
      this.sentTexts = count;
    }
  }
  share(bridge) {
    this.sendTexts(bridge);
    const d = bridge.drawing();
    if (!this.shared || this.shared.length < SHARED_HEADER + d.length) {
      // Room for this frame and more; a new block goes to the worker, which takes frames from it on.
      const words = SHARED_HEADER + d.length + (d.length >> 1) + 256;
      this.shared = new Int32Array(new SharedArrayBuffer(words * 4));
      this.sharedWords = new Uint32Array(this.shared.buffer);
      this.worker.postMessage({ type: 'shared', frame: this.shared });
    }
    const s = this.shared;
    const seq = Atomics.load(s, 0);
    // The block holds the last frame whole: a frame of the same length that changed a few items'
    // placement copies only the words it changed.
    const part = seq > 0 && s[1] === d.length && d.dirtyFrom < d.dirtyTo && d.dirtyTo <= d.length;
    const from = part ? d.dirtyFrom : 0, to = part ? d.dirtyTo : d.length;
    Atomics.store(s, 0, seq + 1);  // odd: being written
    this.sharedWords.set(d.u32.subarray(d.start + from, d.start + to), SHARED_HEADER + from);
    s[1] = d.length;
    s[2] = this.sentTexts;
    Atomics.store(s, 0, seq + 2);
    // The worker at rest (nothing new for a while) is woken: one message, only then.
    if (Atomics.exchange(s, 3, 0) === 1) this.worker.postMessage({ type: 'wake' });
  }
  send(bridge) {
    this.waiting = null;
    const d = bridge.drawing();
    this.sendTexts(bridge);
    // A frame is its words alone, copied out of the core's memory into an array of the page's (a
    // message copies what it carries: a few kilobytes cost less to copy than to hand over and back).
    // The array is kept from frame to frame with room to spare, as a frame's length changes.
    if (this.out.length < d.length) this.out = new Uint32Array(d.length + (d.length >> 2) + 16);
    this.out.set(d.u32.subarray(d.start, d.start + d.length));
    this.worker.postMessage(this.out.subarray(0, d.length));
    this.busy = true;
  }
}

export function makeScreen(canvas, view, options) {
  const offscreen = typeof Worker !== 'undefined' && typeof OffscreenCanvas !== 'undefined' &&
    typeof canvas.transferControlToOffscreen === 'function' && !options.onMainThread;
  return offscreen ? new WorkerScreen(canvas, view, options) : new LocalScreen(canvas, view, options);
}
