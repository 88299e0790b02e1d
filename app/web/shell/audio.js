// Plays with WebAudio what the core's audio sources play. Each frame the core reports every
// source (id, clip file, playing, position, volume, loop, start count); a source that starts (or
// restarts: its start count grew) gets a new buffer source at the core's position, one that stops
// is stopped, volumes follow. Browsers allow sound only after a gesture: until the first tap the
// clips are only fetched; then they are decoded, and whatever the core is playing by then (the
// music) starts at its current position.

export class Sound {
  constructor(base) {
    this.base = base;
    this.ctx = null;
    this.raw = new Map();      // file -> Promise<ArrayBuffer>
    this.decoded = new Map();  // file -> AudioBuffer, or null while decoding
    this.nodes = new Map();    // source id -> {src, gain, starts, volume}
    this.paused = false;
  }

  prefetch(files) {
    for (const file of files) {
      if (this.raw.has(file)) continue;
      this.raw.set(file, fetch(this.base + file).then((r) => {
        if (!r.ok) throw new Error(`${file}: ${r.status}`);
        return r.arrayBuffer();
      }));
    }
  }

  // Called in the handler of a user gesture: makes (or wakes) the audio context.
  unlock() {
    if (!this.ctx) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.ctx = new Context({ latencyHint: 'interactive' });
    }
    if (this.ctx.state === 'suspended' && !this.paused) this.ctx.resume();
  }
  get running() { return this.ctx !== null && this.ctx.state === 'running'; }

  buffer(file) {
    const b = this.decoded.get(file);
    if (b !== undefined) return b;
    this.decoded.set(file, null);
    this.prefetch([file]);
    this.raw.get(file)
      .then((data) => this.ctx.decodeAudioData(data.slice(0)))
      .then((buf) => this.decoded.set(file, buf))
      .catch((e) => console.error(`audio: ${file}: cannot be played: ${e.message || e}`));
    return null;
  }

  update(voices) {
    if (!this.ctx || this.paused) return;
    const seen = this.seen || (this.seen = new Set());
    seen.clear();
    for (const v of voices) {
      seen.add(v.id);
      let n = this.nodes.get(v.id);
      if (n && (!v.playing || n.starts !== v.starts)) {
        this.stopNode(v.id, n);
        n = undefined;
      }
      if (!v.playing) continue;
      if (!n) n = this.startNode(v);
      if (n && n.gain && n.volume !== v.volume) {
        n.gain.gain.setValueAtTime(v.volume, this.ctx.currentTime);
        n.volume = v.volume;
      }
    }
    for (const [id, n] of this.nodes) if (!seen.has(id)) this.stopNode(id, n);
  }

  startNode(v) {
    const buf = this.buffer(v.file);
    if (!buf) return undefined;  // not decoded yet: tried again next frame, at the new position
    let offset = v.position;
    if (v.loop) offset %= buf.duration;
    const n = { src: null, gain: null, starts: v.starts, volume: v.volume };
    if (offset < buf.duration) {
      n.gain = this.ctx.createGain();
      n.gain.gain.value = v.volume;
      n.gain.connect(this.ctx.destination);
      n.src = this.ctx.createBufferSource();
      n.src.buffer = buf;
      n.src.loop = v.loop;
      n.src.connect(n.gain);
      n.src.start(0, offset);
    }
    this.nodes.set(v.id, n);  // a clip already over by now is remembered as started, not played
    return n;
  }

  stopNode(id, n) {
    if (n.src) {
      try { n.src.stop(); } catch { /* already ended */ }
      n.src.disconnect();
      n.gain.disconnect();
    }
    this.nodes.delete(id);
  }

  stopAll() {
    for (const [id, n] of this.nodes) this.stopNode(id, n);
  }

  // The page hidden: sound pauses with the simulation, and goes on from the same place.
  pause() {
    this.paused = true;
    if (this.ctx && this.ctx.state === 'running') this.ctx.suspend();
  }
  resume() {
    this.paused = false;
    if (this.ctx && this.ctx.state === 'suspended') this.ctx.resume();
  }
}
