// The page's side of the wasm exports (app/web/main.cpp): texts in and out, the drawing and the
// sound state read straight out of the core's memory.

// WebApp::ChildChange, in its order.
const CHILD_OPS = ['add', 'remove', 'reset', 'rename', 'picture', 'choose'];

export class Bridge {
  // seed: a whole number for the game's draw.
  constructor(module, contentDir, seed) {
    this.m = module;
    this.texts = [];
    this.voiceList = [];
    this.clipSet = { version: -1, files: [] };
    this.state = { steps: 0, drawChanged: false, drawData: 0, drawSize: 0, textCount: 0, voices: 0, voiceCount: 0,
      clipsVersion: 0, parentsRequested: false, quitRequested: false, soundChanged: true, settingsChanges: 0,
      drawDirtyFrom: 0, drawDirtyTo: 0, quietFor: 0 };
    this.app = module._ll_create(this.str(contentDir), seed);
  }

  // Calls fn with the texts copied into the core's memory (null stays a null pointer).
  withTexts(texts, fn) {
    const m = this.m;
    const ptrs = texts.map((s) => {
      if (s === null || s === undefined) return 0;
      const n = m.lengthBytesUTF8(s) + 1;
      const p = m._malloc(n);
      m.stringToUTF8(s, p, n);
      return p;
    });
    try {
      return fn(...ptrs);
    } finally {
      for (const p of ptrs) if (p) m._free(p);
    }
  }
  str(s) {
    // A text that lives as long as the core: only for the content folder given once.
    const n = this.m.lengthBytesUTF8(s) + 1;
    const p = this.m._malloc(n);
    this.m.stringToUTF8(s, p, n);
    return p;
  }

  makePlaceholders(dir, files) {
    this.withTexts([dir, files.join('\n')], (d, l) => this.m._ll_make_placeholders(d, l));
  }
  configure(sceneTable, audioIndex) {
    return this.withTexts([JSON.stringify(sceneTable), audioIndex], (t, a) => this.m._ll_configure(this.app, t, a)) === 1;
  }
  addScene(file, text) {
    this.withTexts([file, text], (f, t) => this.m._ll_add_scene(this.app, f, t));
  }
  sceneArrived(request, text, why) {
    this.withTexts([text, why || ''], (t, w) => this.m._ll_scene_arrived(this.app, request, t, w));
  }
  start(scene) {
    this.withTexts([scene], (s) => this.m._ll_start(this.app, s));
  }
  // One presented frame: the number of steps run. What the page reads of the frame then (the
  // drawing, the sound, the requests) comes with it in one record (FrameState in main.cpp).
  // afterQuiet: the first frame after the page presented none while the core was quiet
  // (quietFor), which runs every step owed.
  frame(seconds, afterQuiet = false) {
    const w = this.m._ll_frame(this.app, seconds, afterQuiet ? 1 : 0) >>> 2;
    const u32 = this.m.HEAPU32, s = this.state;
    s.steps = u32[w];
    s.drawChanged = u32[w + 1] === 1;
    s.drawData = u32[w + 2];
    s.drawSize = u32[w + 3];
    s.textCount = u32[w + 4];
    s.voices = u32[w + 5];
    s.voiceCount = u32[w + 6];
    s.clipsVersion = u32[w + 7];
    s.parentsRequested = u32[w + 8] === 1;
    s.quitRequested = u32[w + 9] === 1;
    s.soundChanged = u32[w + 10] === 1;
    s.settingsChanges = u32[w + 11];
    s.drawDirtyFrom = u32[w + 12];
    s.drawDirtyTo = u32[w + 13];
    s.quietFor = this.m.HEAPF64[(w + 14) >>> 1];
    return s.steps;
  }
  // Seconds of the core's time from the last frame in which nothing on the stage or in the sound
  // changes without input (0: something may; Infinity: nothing is due).
  quietFor() { return this.state.quietFor; }
  resume() { this.m._ll_resume(this.app); }
  // The core's time, in seconds: that of the last step run.
  time() { return this.m._ll_time(this.app); }
  // Fingers by pointer id, at stage points (WebApp::tap and the rest).
  tap(finger, x, y) { this.m._ll_tap(this.app, finger, x, y); }
  move(finger, x, y) { this.m._ll_move(this.app, finger, x, y); }
  release(finger) { this.m._ll_release(this.app, finger); }
  releaseAll() { this.m._ll_release_all(this.app); }
  takesTapAt(x, y) { return this.m._ll_takes_tap_at(this.app, x, y) === 1; }
  back() { this.m._ll_back(this.app); }
  // True once after the frame in which the parent gate opened.
  parentsRequested() {
    const asked = this.state.parentsRequested;
    this.state.parentsRequested = false;
    return asked;
  }
  // The settings record: given as stored (anything unusable reads as the defaults), read back whole.
  // setSettings answers the record's kind (SettingsKind); settingsProblem says what was not used.
  setSettings(text) { return this.withTexts([text || ''], (t) => this.m._ll_set_settings(this.app, t)); }
  settings() { return this.m.UTF8ToString(this.m._ll_settings(this.app)); }
  settingsProblem() { return this.m.UTF8ToString(this.m._ll_settings_problem(this.app)); }
  // A record read as setSettings would, without taking it: {kind, text} (the text as the core writes it).
  normalSettings(text) {
    const out = this.withTexts([text || ''], (t) => this.m.UTF8ToString(this.m._ll_normal_settings(this.app, t)));
    return { kind: this.m._ll_normal_settings_kind(this.app), text: out };
  }
  // Moves whenever the lesson logic changed the record (it may also move for a look at it).
  settingsChanges() { return this.state.settingsChanges; }
  quitRequested() { return this.state.quitRequested; }
  sceneName() { return this.m.UTF8ToString(this.m._ll_scene_name(this.app)); }

  // The frame's draw commands: word offset and count into the core's memory, read through the
  // 32-bit views (the views change when memory grows, so they are fetched each time); dirtyFrom
  // and dirtyTo: the words the last frame that changed the drawing changed.
  drawing() {
    const s = this.state;
    return { u32: this.m.HEAPU32, f32: this.m.HEAPF32, start: s.drawData >>> 2, length: s.drawSize,
      dirtyFrom: s.drawDirtyFrom, dirtyTo: s.drawDirtyTo };
  }
  // Whether the last frame drew anything other than the frame before it.
  drawingChanged() { return this.state.drawChanged; }
  textCount() { return this.state.textCount; }
  text(id) {
    let t = this.texts[id];
    if (t === undefined) t = this.texts[id] = this.m.UTF8ToString(this.m._ll_text(this.app, id));
    return t;
  }

  // Whether the frame changed the sound in more than the positions of the sources playing.
  soundChanged() { return this.state.soundChanged; }

  // The clip files the scene's sources can play: {version, files}, read again only when the
  // version changed (a scene change).
  clips() {
    const m = this.m;
    const version = this.state.clipsVersion;
    if (version !== this.clipSet.version) {
      const base = m._ll_clips(this.app) >>> 2;
      const files = [];
      for (let i = 0, n = m._ll_clip_count(this.app); i < n; ++i) files.push(this.text(m.HEAPU32[base + i]));
      this.clipSet = { version, files };
    }
    return this.clipSet;
  }

  // The audio sources playing in the frame: {id, file, playing, loop, starts, volume, length,
  // position}. One the page plays that is not among them has stopped.
  voices() {
    const m = this.m;
    const count = this.state.voiceCount;
    const base = this.state.voices;
    const u32 = m.HEAPU32, f32 = m.HEAPF32, f64 = m.HEAPF64;
    const out = this.voiceList;
    out.length = count;
    for (let i = 0; i < count; ++i) {
      const w = (base >>> 2) + i * 8;
      const v = out[i] || (out[i] = {});
      v.id = u32[w];
      v.file = this.text(u32[w + 1]);
      v.playing = (u32[w + 2] & 1) !== 0;
      v.loop = (u32[w + 2] & 2) !== 0;
      v.music = (u32[w + 2] & 4) !== 0;
      v.starts = u32[w + 3];
      v.volume = f32[w + 4];
      v.length = f32[w + 5];
      v.position = f64[(w + 6) >>> 1];
    }
    return out;
  }

  // [{path, x, y, tappable}] of the objects with a component of the type (stage units).
  describe(typeName) {
    const text = this.withTexts([typeName], (t) => this.m.UTF8ToString(this.m._ll_describe(this.app, t)));
    return text.split('\n').filter(Boolean).map((line) => {
      const [path, x, y, tappable] = line.split('\t');
      return { path, x: Number(x), y: Number(y), tappable: tappable === '1' };
    });
  }

  // The parents' gate's question: a new one ({prompt, order: the numerals 1-9 as shown}), and an
  // answer at `now` seconds: 'right', 'wrong' or 'locked'. The lock's end, to keep over a reload.
  ask() {
    const prompt = this.m.UTF8ToString(this.m._ll_question_ask(this.app));
    const base = this.m._ll_question_order(this.app) >>> 2;
    return { prompt, order: Array.from(this.m.HEAPU32.subarray(base, base + 9)) };
  }
  answer(numeral, now) { return ['right', 'wrong', 'locked'][this.m._ll_question_answer(this.app, numeral, now)]; }
  lockedUntil() { return this.m._ll_question_locked_until(this.app); }
  lockUntil(t) { this.m._ll_question_lock_until(this.app, t); }
  // Play time of the child playing on a local date ('YYYY-MM-DD'): 'free', 'soften' or 'rest'.
  // (Asked every frame: the day's text stays in the core's memory until the day changes.)
  play(day, seconds) {
    if (day !== this.dayText) {
      if (this.dayPointer) this.m._free(this.dayPointer);
      this.dayPointer = this.str(day);
      this.dayText = day;
    }
    return ['free', 'soften', 'rest'][this.m._ll_play(this.app, this.dayPointer, seconds)];
  }
  // A parent's change to the children: op one of CHILD_OPS; true when done.
  child(op, index, text = '') {
    return this.withTexts([text], (t) => this.m._ll_child(this.app, CHILD_OPS.indexOf(op), index, t)) === 1;
  }
  setSystemReducedMotion(on) { this.m._ll_set_system_reduced_motion(this.app, on ? 1 : 0); }
  reducedMotion() { return this.m._ll_reduced_motion(this.app) === 1; }

  recordTrace() { this.m._ll_trace_record(this.app); }
  takeTrace() { return this.m.UTF8ToString(this.m._ll_trace_take(this.app)); }
}
