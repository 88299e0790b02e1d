// Plays with WebAudio what the core's audio sources play. Each frame the core reports the sources
// playing (id, clip file, position, volume, loop, start count); a source that starts (or restarts:
// its start count grew) gets a new buffer source at the core's position, one no longer reported
// is stopped, volumes follow. The clip files the scene can play come apart, only when they change.
//
// Browsers allow sound only after a gesture: until the first tap the scene's clips are only fetched
// (each once, as its scene starts); then whatever the core is playing by then (the music) starts at
// its current position. Decoded sound is large, so only the clips of the current scene's sources are kept decoded (the playing ones
// first), at the content's own sample rate.
//
// Where a browser's decodeAudioData refuses Ogg Vorbis (Safari), the clips are decoded by the
// page's own decoder in a worker (vorbis-worker.js), started only then. `?refuse-ogg` makes this
// browser refuse Ogg as Safari does, to test that path anywhere. A decode that runs past its time
// limit ends the worker (the next decode starts a fresh one).
//
// A clip that cannot be played (its file missing or damaged) is tried once: it is remembered and
// plays as silence from then on, while the rest of the sound goes on.
//
// The parents' volumes are two gains of this mixer, one over the music and one over every other
// sound, on top of the volumes the core gives its sources (which stay as the core has them).

// How long the page's own decoder may take over one file; this content's longest takes well under a
// tenth of a second.
const DECODE_LIMIT_MS = 10000;

export class Sound {
  constructor(base, sampleRate) {
    this.base = base;
    this.sampleRate = sampleRate;  // the highest rate of the clips: nothing is lost, nothing wasted
    this.ctx = null;
    this.raw = new Map();      // file -> Promise<ArrayBuffer>
    this.decoded = new Map();  // file -> AudioBuffer
    this.queue = [];           // files waiting to be decoded, most urgent first
    this.decoding = null;      // the file being decoded
    this.failed = new Map();   // file -> why it cannot be played
    this.tries = new Map();    // file -> decodes begun, for tests
    this.nodes = new Map();    // source id -> {src, gain, starts, volume}
    this.wanted = new Set();
    this.clipsVersion = null;  // the version of the clip set `wanted` holds
    this.fetchedVersion = null;  // the version of the clip set fetched (before the first tap too)
    this.seen = new Set();
    // True when the last update left nothing to do until the core's sound changes: every source
    // playing sounds, nothing waits to be decoded, the context runs.
    this.settled = false;
    this.paused = false;
    this.gains = { music: 1, voice: 1 };
    this.refuseOgg = new URLSearchParams(location.search).has('refuse-ogg');
    this.oggRefused = false;   // the browser refused an Ogg file: the rest go straight to the worker
    this.worker = null;
    this.waiting = new Map();  // request id -> {resolve, reject, timer}
    this.requests = 0;
    this.decodeLimitMs = DECODE_LIMIT_MS;
    this.fallback = { clips: 0, ms: 0, frames: {} };  // what the worker decoded, for tests
    this.started = new Set();  // every file that has sounded, for tests
    this.buses = null;         // {music, voice}: GainNodes to the speakers, made with the context
  }

  // The parents' settings: {music, musicVolume, voiceVolume}.
  setVolumes(settings) {
    this.gains = { music: settings.music ? settings.musicVolume : 0, voice: settings.voiceVolume };
    if (!this.buses) return;
    for (const bus of [this.buses.music, this.buses.voice]) bus.gain.cancelScheduledValues(this.ctx.currentTime);
    this.buses.music.gain.setValueAtTime(this.gains.music, this.ctx.currentTime);
    this.buses.voice.gain.setValueAtTime(this.gains.voice, this.ctx.currentTime);
  }

  // Time for a break: whatever plays fades out over `seconds`, then everything stops. The next
  // setVolumes puts the gains back.
  fadeOut(seconds) {
    if (!this.buses) {
      this.stopAll();
      return;
    }
    const now = this.ctx.currentTime;
    for (const bus of [this.buses.music, this.buses.voice]) {
      bus.gain.cancelScheduledValues(now);
      bus.gain.setValueAtTime(bus.gain.value, now);
      bus.gain.linearRampToValueAtTime(0, now + seconds);
    }
    setTimeout(() => this.stopAll(), seconds * 1000);
  }

  fetch(file) {
    let p = this.raw.get(file);
    if (!p) {
      p = fetch(this.base + file).then((r) => {
        if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
        return r.arrayBuffer();
      });
      // A prefetch that fails (the page going away, a lost connection) is no fault of its own: the
      // clip's decode reports it when the clip is wanted.
      p.catch(() => {});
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
    if (!this.buses) {
      this.buses = { music: this.ctx.createGain(), voice: this.ctx.createGain() };
      for (const k of ['music', 'voice']) {
        this.buses[k].gain.value = this.gains[k];
        this.buses[k].connect(this.ctx.destination);
      }
    }
    if (this.ctx.state === 'suspended' && !this.paused) this.ctx.resume();
    this.settled = false;
  }

  // Whether a file is still to be decoded: not decoded, not being decoded, not failed.
  undecoded(file) {
    return !this.decoded.has(file) && this.decoding !== file && !this.failed.has(file);
  }

  // Decodes the queued files one at a time, so the page never stalls on a batch.
  pump() {
    if (this.decoding || !this.ctx) return;
    while (this.queue.length && !(this.undecoded(this.queue[0]) && this.wanted.has(this.queue[0]))) this.queue.shift();
    const file = this.queue.shift();
    if (!file) return;
    this.decoding = file;
    this.tries.set(file, (this.tries.get(file) || 0) + 1);
    this.fetch(file)
      .then((data) => this.decode(file, data))
      .then((buf) => { if (this.wanted.has(file)) this.decoded.set(file, buf); })
      .catch((e) => {
        if (!this.ctx) return;  // the page went away: no fault of the clip's
        this.failed.set(file, e.message || String(e));
        console.error(`audio: ${file}: cannot be played, it stays silent: ${e.message || e}`);
      })
      .finally(() => {
        this.decoding = null;
        this.pump();
      });
  }

  // The browser's decoder, or for an Ogg file it refuses, the page's own.
  decode(file, data) {
    const ogg = isOgg(data);
    if (ogg && this.oggRefused) return this.decodeInWorker(file, data);
    const native = ogg && this.refuseOgg
      ? Promise.reject(new Error('Ogg Vorbis refused (?refuse-ogg)'))
      : new Promise((resolve, reject) => {
        // The callbacks too: older Safari has no promise form.
        const p = this.ctx.decodeAudioData(data.slice(0), resolve, (e) => reject(e || new Error('cannot decode')));
        if (p && p.catch) p.catch(() => {});
      });
    return native.catch((e) => {
      if (!ogg) throw e;
      // The browser cannot decode Ogg Vorbis, or this file is damaged: only the page's own decoder
      // tells which.
      return this.decodeInWorker(file, data).then((buf) => {
        if (!this.oggRefused)
          console.info(`audio: this browser cannot decode Ogg Vorbis (${e.message || e}); decoding it in a worker`);
        this.oggRefused = true;
        return buf;
      }, (mine) => {
        throw new Error(`${e.message || e}; the page's own decoder: ${mine.message}`);
      });
    });
  }

  decodeInWorker(file, data) {
    if (!this.worker) this.startWorker();
    const id = ++this.requests;
    const bytes = data.slice(0);
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, timer: null });
      this.worker.postMessage({ id, bytes }, [bytes]);
    }).then((d) => {
      const buf = this.ctx.createBuffer(d.channels, d.frames, d.sampleRate);
      d.planes.forEach((plane, c) => buf.copyToChannel(plane, c));
      this.fallback.clips += 1;
      this.fallback.ms += d.ms;
      this.fallback.frames[file] = d.frames;
      return buf;
    });
  }

  startWorker() {
    const worker = new Worker(new URL('./vorbis-worker.js', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data: d }) => {
      const w = this.waiting.get(d.id);
      if (!w || worker !== this.worker) return;
      if (d.decoding) {
        // Timed from the start of the decode, not from the worker's loading of its module.
        w.timer = setTimeout(() => this.stopWorker(`no answer in ${this.decodeLimitMs} ms`), this.decodeLimitMs);
        return;
      }
      clearTimeout(w.timer);
      this.waiting.delete(d.id);
      if (d.error) w.reject(new Error(d.error));
      else w.resolve(d);
    };
    worker.onerror = (e) => {
      if (worker === this.worker) this.stopWorker(`the decoding worker failed: ${e.message || 'error'}`);
    };
    this.worker = worker;
  }

  // Ends the worker and fails what it was asked; the next decode starts a fresh one.
  stopWorker(why) {
    if (this.worker) this.worker.terminate();
    this.worker = null;
    for (const w of this.waiting.values()) {
      clearTimeout(w.timer);
      w.reject(new Error(why));
    }
    this.waiting.clear();
  }

  // `clips`: {version, files}, the clip files of the scene; `voices`: the sources playing now.
  update(clips, voices) {
    this.settled = false;
    if (clips.version !== this.fetchedVersion) {
      // The scene's clips are on their way as it starts, so that they are here by its first sound.
      this.fetchedVersion = clips.version;
      for (const file of clips.files) this.fetch(file);
    }
    if (!this.ctx || this.paused) return;
    if (clips.version !== this.clipsVersion) {
      // The clips this scene can play stay decoded; the rest are let go.
      this.clipsVersion = clips.version;
      this.wanted = new Set(clips.files);
      for (const file of this.decoded.keys()) if (!this.wanted.has(file)) this.decoded.delete(file);
      for (const file of clips.files) if (this.undecoded(file) && !this.queue.includes(file)) this.queue.push(file);
    }
    // A clip playing before it is decoded goes first.
    for (const v of voices) if (this.undecoded(v.file) && this.queue[0] !== v.file) this.queue.unshift(v.file);
    this.pump();

    const seen = this.seen;
    seen.clear();
    for (const v of voices) {
      seen.add(v.id);
      let n = this.nodes.get(v.id);
      if (n && n.starts !== v.starts) {
        this.stopNode(v.id, n);
        n = undefined;
      }
      if (!n) n = this.startNode(v);
      if (n && n.gain && n.volume !== v.volume) {
        n.gain.gain.setValueAtTime(v.volume, this.ctx.currentTime);
        n.volume = v.volume;
      }
    }
    for (const [id, n] of this.nodes) if (!seen.has(id)) this.stopNode(id, n);
    this.settled = this.nodes.size === voices.length && !this.decoding && !this.queue.length;
  }

  startNode(v) {
    const buf = this.decoded.get(v.file);
    // Not decoded yet: tried again next frame, at the new position. A clip that cannot be played
    // is a silent one.
    if (!buf && !this.failed.has(v.file)) return undefined;
    const n = { src: null, gain: null, starts: v.starts, volume: v.volume };
    const offset = buf && v.loop ? v.position % buf.duration : v.position;
    if (buf && offset < buf.duration) {
      n.gain = this.ctx.createGain();
      n.gain.gain.value = v.volume;
      n.gain.connect(v.music ? this.buses.music : this.buses.voice);
      n.src = this.ctx.createBufferSource();
      n.src.buffer = buf;
      n.src.loop = v.loop;
      n.src.connect(n.gain);
      n.src.start(0, offset);
      this.started.add(v.file);
    }
    this.nodes.set(v.id, n);  // a clip already over by now, or silent, is remembered as started, not played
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
    this.settled = false;
  }

  // The page going away: every sound stops and the audio device is let go at once. Should the
  // page come back (the back-forward cache), the next tap makes a new context, as the first did.
  close() {
    this.stopAll();
    this.stopWorker('the page went away');
    if (this.ctx && this.ctx.state !== 'closed') this.ctx.close().catch(() => {});
    this.ctx = null;
    this.buses = null;
    this.settled = false;
  }

  // The page hidden: sound pauses with the simulation, and goes on from the same place.
  pause() {
    this.paused = true;
    this.settled = false;
    if (this.ctx && this.ctx.state === 'running') this.ctx.suspend();
  }
  resume() {
    this.paused = false;
    this.settled = false;
    if (this.ctx && this.ctx.state === 'suspended') this.ctx.resume();
  }
}

// An Ogg file starts with its capture pattern "OggS".
function isOgg(data) {
  const b = new Uint8Array(data, 0, Math.min(4, data.byteLength));
  return b.length === 4 && b[0] === 0x4f && b[1] === 0x67 && b[2] === 0x67 && b[3] === 0x53;
}
