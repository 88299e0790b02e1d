// Plays with WebAudio what the core's audio sources play. Each frame the core reports every
// source (id, clip file, playing, position, volume, loop, start count); a source that starts (or
// restarts: its start count grew) gets a new buffer source at the core's position, one that stops
// is stopped, volumes follow.
//
// Browsers allow sound only after a gesture: until the first tap the clips are only fetched; then
// whatever the core is playing by then (the music) starts at its current position. Decoded sound
// is large, so only the clips of the current scene's sources are kept decoded (the playing ones
// first), at the content's own sample rate.

export class Sound {
  constructor(base, sampleRate) {
    this.base = base;
    this.sampleRate = sampleRate;  // the highest rate of the clips: nothing is lost, nothing wasted
    this.ctx = null;
    this.raw = new Map();      // file -> Promise<ArrayBuffer>
    this.decoded = new Map();  // file -> AudioBuffer
    this.queue = [];           // files waiting to be decoded, most urgent first
    this.decoding = null;      // the file being decoded
    this.nodes = new Map();    // source id -> {src, gain, starts, volume}
    this.wanted = new Set();
    this.paused = false;
  }

  prefetch(files) {
    for (const file of files) this.fetch(file);
  }
  fetch(file) {
    let p = this.raw.get(file);
    if (!p) {
      p = fetch(this.base + file).then((r) => {
        if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
        return r.arrayBuffer();
      });
      this.raw.set(file, p);
    }
    return p;
  }

  // Called in the handler of a user gesture: makes (or wakes) the audio context.
  unlock() {
    if (!this.ctx) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        this.ctx = new Context({ latencyHint: 'interactive', sampleRate: this.sampleRate || undefined });
      } catch {
        this.ctx = new Context({ latencyHint: 'interactive' });
      }
    }
    if (this.ctx.state === 'suspended' && !this.paused) this.ctx.resume();
  }

  // Decodes the queued files one at a time, so the page never stalls on a batch.
  pump() {
    if (this.decoding || !this.ctx) return;
    while (this.queue.length && (this.decoded.has(this.queue[0]) || !this.wanted.has(this.queue[0]))) this.queue.shift();
    const file = this.queue.shift();
    if (!file) return;
    this.decoding = file;
    this.fetch(file)
      .then((data) => this.ctx.decodeAudioData(data.slice(0)))
      .then((buf) => { if (this.wanted.has(file)) this.decoded.set(file, buf); })
      .catch((e) => console.error(`audio: ${file}: cannot be played: ${e.message || e}`))
      .finally(() => {
        this.decoding = null;
        this.pump();
      });
  }

  update(voices) {
    if (!this.ctx || this.paused) return;
    // The clips this scene can play stay decoded; the rest are let go.
    const wanted = this.wanted;
    wanted.clear();
    for (const v of voices) wanted.add(v.file);
    for (const file of this.decoded.keys()) if (!wanted.has(file)) this.decoded.delete(file);
    for (const v of voices) {
      if (this.decoded.has(v.file) || this.decoding === v.file) continue;
      if (v.playing) this.queue.unshift(v.file);
      else if (!this.queue.includes(v.file)) this.queue.push(v.file);
    }
    this.pump();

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
    const buf = this.decoded.get(v.file);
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
