// Little Lessons in the browser: loads the core, the scene table and the first scene, then runs
// the loop: real time in, whole fixed steps of the core, its drawing on the canvas and its sound
// through WebAudio. Everything comes from this origin; nothing is sent anywhere.

import createCore from './core.js';
import { Bridge } from './bridge.js';
import { View } from './draw.js';
import { makeScreen } from './screen.js';
import { Sound } from './audio.js';
import { attachInput } from './input.js';
import { ParentsPage, childName, animalPicture } from './parents.js';
import { StageControls } from './controls.js';
import { SettingsStore } from './store.js';
import { OfflineCopy } from './offline.js';

const CONTENT = 'content/';
const CORE_CONTENT_DIR = '/content';
// The record is stored as soon as the core or the parents' page changes it, when the page is hidden,
// and this often besides (a change that could not be stored is tried again).
const SAVE_EVERY_MS = 5000;

const stats = { frames: 0, busyMs: 0, coreMs: 0, paintMs: 0, soundMs: 0, steps: 0, firstFrameMs: 0, worstMs: 0,
  sleeps: 0, asleep: false, coreSeconds: 0, frameAt: 0 };
// A stage at rest asks for no animation frames. While the core is quiet (nothing moves, no voice a
// lesson follows plays, nothing falls due: WebApp::quietUntil) for longer than QUIET_MIN_S, the
// loop sleeps until a little before its next moment (QUIET_EARLY_S, so that it is presented in its
// own frame), for QUIET_WAKE_MS at most (the play time and the settings are looked at then), or
// until the page is touched. Waking, it first runs every step owed, before any input reaches the
// core: the core runs the same steps with the same input as with a frame each time.
const QUIET_MIN_S = 0.1;
const QUIET_EARLY_S = 2 / 60;
const QUIET_WAKE_MS = 1000;
const trace = [];
let bridge = null;

// Read-only view for tests and for looking at a running app from the console.
window.__littleLessons = {
  ready: false,
  sceneName: () => (bridge ? bridge.sceneName() : ''),
  trace: () => {
    if (bridge) drainTrace();
    return trace.slice();
  },
  stats: () => ({ ...stats, meanFrameMs: stats.frames ? stats.busyMs / stats.frames : 0 }),
  // The objects with a component of the type: path, where they are in window pixels, whether a
  // tap would reach their button.
  objects: () => [],
  sound: () => ({ context: 'none', voices: 0 }),
  settings: () => null,
  settingsNotice: () => '',
  parentsOpen: () => false,
  // The offline copy: 'waiting', 'none', 'filling', 'ready' or 'failed: why' (offline.js).
  offline: () => offline.state,
};
const offline = new OfflineCopy();
const recording = new URLSearchParams(location.search).has('trace');

// The local date, as the break's daily time counts it: "YYYY-MM-DD" (asked every frame: looked at
// again once a second).
let dayLookedAt = -Infinity, day = '';
function localDay() {
  const now = performance.now();
  if (now - dayLookedAt < 1000) return day;
  dayLookedAt = now;
  const d = new Date();
  day = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  return day;
}

function drainTrace() {
  const text = bridge.takeTrace();
  if (text) for (const line of text.split('\n')) if (line) trace.push(line);
}

async function fetchOk(url, how) {
  const r = await fetch(url);
  if (!r.ok) throw new Error(`${url}: ${r.status} ${r.statusText}`);
  return how === 'json' ? r.json() : r.text();
}

function showFault(message) {
  console.error(message);
  document.getElementById('fault-text').textContent = message;
  document.getElementById('fault').hidden = false;
  document.getElementById('retry').onclick = () => location.reload();
}

// Whether this browser needs the page's own Ogg Vorbis decoder: it has refused an Ogg file (or is
// asked to). One that has not refused one yet keeps the decoder when it first runs it: its files
// pass through the service worker then. (A browser's canPlayType is no guide: WebKit answers "" for
// Ogg before its media engine has started.)
const needsOggFallback = (sound) => !!sound && (sound.oggRefused || sound.refuseOgg);

async function boot() {
  let sound = null;
  // The frame loop's sleep (see QUIET_MIN_S), declared first: the page's listeners wake it, and a
  // focus() on the way to the first frame is heard too.
  let sleeping = 0;  // the timer of a sleeping loop
  let afterQuiet = false;  // the next frame runs every step owed since the loop slept
  // The screen first: a painter worker starts while the core and the content are on their way.
  const canvas = document.getElementById('stage');
  const view = new View(canvas);
  let firstPaint = true;
  const screen = makeScreen(canvas, view, {
    base: CONTENT,
    family: 'LittleLessons',
    onMainThread: new URLSearchParams(location.search).has('main-thread-paint'),
    // Frames by message even where memory could be shared (as where the page is not isolated).
    byMessage: new URLSearchParams(location.search).has('message-paint'),
    onWork: (ms) => {
      stats.paintMs += ms;
      stats.busyMs += ms;
    },
    onPainted: (at) => {
      if (!firstPaint) return;
      firstPaint = false;
      const splash = document.getElementById('splash');
      splash.classList.add('gone');
      setTimeout(() => { splash.hidden = true; }, 300);
      stats.firstFrameMs = at - performance.timeOrigin;
      window.__littleLessons.ready = true;
      // The offline copy once the first frame is up: nothing of it delays the start.
      setTimeout(() => offline.start(() => needsOggFallback(sound)), 0);
    },
  });

  const bundle = await fetchOk('bundle.json', 'json');
  const startFile = bundle.scenes[bundle.start];
  const [module, audioIndex, startText] = await Promise.all([
    createCore({
      llFetchScene: (request, file) => fetchScene(request, file),
      llError: (message) => console.error(message),
      print: (t) => console.log(t),
      printErr: (t) => console.error(t),
    }),
    fetchOk(CONTENT + 'audio/index.json'),
    fetchOk(CONTENT + startFile),
    screen.useFont(bundle.font ? CONTENT + bundle.font : null),
  ]);

  function fetchScene(request, file) {
    const arrived = (text, why) => {
      wake();
      bridge.sceneArrived(request, text, why);
    };
    fetch(CONTENT + file)
      .then((r) => (r.ok ? r.text() : Promise.reject(new Error(`${r.status} ${r.statusText}`))))
      .then((text) => arrived(text, ''))
      .catch((e) => arrived(null, e.message || String(e)));
  }

  // The game's draw is seeded from the clock, so each visit asks in an order of its own.
  bridge = new Bridge(module, CORE_CONTENT_DIR, Date.now() % 2 ** 32);
  bridge.makePlaceholders(CORE_CONTENT_DIR, bundle.assets);
  if (recording) bridge.recordTrace();
  if (!bridge.configure(bundle.scenes, audioIndex)) throw new Error('the bundle cannot be read (see the console)');
  bridge.addScene(startFile, startText);
  bridge.start(bundle.start);

  // Every scene once, early, so that a load at once always finds its text.
  for (const file of Object.values(bundle.scenes))
    if (file !== startFile)
      fetchOk(CONTENT + file).then((text) => bridge.addScene(file, text)).catch((e) => console.warn(e.message));

  screen.preload(bundle.pictures);
  window.__littleLessons.objects = (typeName) => bridge.describe(typeName).map((o) => {
    const [x, y] = view.toClient(o.x, o.y);
    return { path: o.path, x, y, tappable: o.tappable };
  });
  // Where a point of the stage (design units) shows on the page, for tests that trace a stroke.
  window.__littleLessons.toClient = (x, y) => view.toClient(x, y);
  // A scene's sounds are fetched when it starts; the offline copy fetches the rest after the first frame.
  sound = new Sound(CONTENT, bundle.sampleRate);
  window.__littleLessons.sound = () => ({ context: sound.ctx ? sound.ctx.state : 'none', voices: sound.nodes.size,
    gains: { ...sound.gains }, oggRefused: sound.oggRefused,
    fallback: { clips: sound.fallback.clips, ms: sound.fallback.ms, frames: { ...sound.fallback.frames } },
    started: [...sound.started], failed: Object.fromEntries(sound.failed), tries: Object.fromEntries(sound.tries) });

  // The settings: whatever is stored goes to the core, which reads anything unusable as the
  // defaults; the store (store.js) keeps what was stored safe and merges other tabs' changes.
  let parents = null;
  const store = new SettingsStore(bridge, {
    onChange: () => {
      sound.setVolumes(settings.get());
      if (parents && parents.isOpen) parents.show(settings.get());
    },
    onNotice: (text) => parents && parents.showNotice(text),
  });
  let lastSave = performance.now();
  let settingsChanges = bridge.settingsChanges();
  const saveSettings = () => {
    lastSave = performance.now();
    settingsChanges = bridge.settingsChanges();
    store.save();
  };
  const settings = {
    get: () => JSON.parse(bridge.settings()),
    set: (record) => {
      bridge.setSettings(JSON.stringify(record));
      settings.changed();
    },
    // The core changed the record (a parent's change to the children).
    changed: () => {
      applyVolumes();
      saveSettings();
    },
  };
  // The music plays softer in the last minutes before a break.
  let playState = 'free';
  const applyVolumes = () => {
    const s = settings.get();
    if (playState === 'soften') s.musicVolume *= 0.4;
    if (!resting) sound.setVolumes(s);
  };
  let resting = false;
  store.load();
  applyVolumes();
  window.__littleLessons.settings = () => settings.get();
  window.__littleLessons.settingsNotice = () => store.notice;
  parents = new ParentsPage({ settings, bridge, onClose: () => checkPlayTime(0), lessons: bundle.lessons || [], base: CONTENT,
    today: localDay });
  parents.showNotice(store.notice);
  window.__littleLessons.parentsOpen = () => parents.isOpen;
  window.__littleLessons.parentsPassed = () => parents.isOpen && parents.passed;
  window.__littleLessons.resting = () => resting;
  window.__littleLessons.reducedMotion = () => bridge.reducedMotion();
  document.getElementById('parents-open').addEventListener('click', () => parents.open());

  // The system's "reduce motion" setting, as it changes.
  const calmQuery = matchMedia('(prefers-reduced-motion: reduce)');
  bridge.setSystemReducedMotion(calmQuery.matches);
  calmQuery.addEventListener('change', () => {
    wake();
    bridge.setSystemReducedMotion(calmQuery.matches);
  });
  // Whatever the page is told (a finger, a key, the parents' page, another tab's settings, a new
  // size) wakes a sleeping loop before anything else hears of it: these listeners come first.
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'keydown', 'keyup', 'wheel', 'click',
    'input', 'change', 'popstate', 'storage', 'resize', 'orientationchange', 'focus', 'blur'])
    window.addEventListener(type, () => wake(), { capture: true, passive: true });
  if (window.visualViewport) window.visualViewport.addEventListener('resize', () => wake());

  // Time for a break: the child's time counts while the stage plays for them (not behind the
  // parents' page, the chooser or the resting screen); at the time a resting screen stays until
  // the next day or a parent lets them go on.
  const rest = document.getElementById('rest');
  const checkPlayTime = (seconds) => {
    const was = playState;
    playState = bridge.play(localDay(), seconds);
    if (playState === 'rest' && !resting) {
      resting = true;
      sound.fadeOut(2);
      rest.hidden = false;
      controls.hide();
    } else if (playState !== 'rest' && resting) {
      resting = false;
      rest.hidden = true;
      last = null;
      bridge.resume();
      applyVolumes();
      askWhoIsPlaying();
    } else if (playState !== was) {
      applyVolumes();
    }
  };
  // Past midnight the resting screen goes by itself.
  setInterval(() => { if (resting && !parents.isOpen) checkPlayTime(0); }, 1000);

  // With more than one child, the app asks who is playing: their pictures, chosen by a parent.
  const who = document.getElementById('who');
  const askWhoIsPlaying = () => {
    const s = settings.get();
    if (s.children.length < 2 || resting) return;
    const list = document.getElementById('who-children');
    list.replaceChildren();
    s.children.forEach((child, i) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'who-child';
      b.setAttribute('aria-label', childName(child, i));
      const img = document.createElement('img');
      img.src = animalPicture(CONTENT, child.animal);
      img.alt = '';
      const name = document.createElement('span');
      name.textContent = child.name;
      b.append(img, name);
      b.addEventListener('click', () => {
        bridge.child('choose', i);
        settings.changed();
        who.hidden = true;
        controls.show();
        checkPlayTime(0);
      });
      list.append(b);
    });
    who.hidden = false;
    controls.hide();
    list.firstChild.focus();
  };
  window.__littleLessons.askingWho = () => !who.hidden;

  attachInput({
    canvas,
    onTap: (finger, x, y) => {
      const [sx, sy] = view.toStage(x, y);
      bridge.tap(finger, sx, sy);
    },
    onMove: (finger, x, y) => {
      const [sx, sy] = view.toStage(x, y);
      bridge.move(finger, sx, sy);
    },
    onRelease: (finger) => bridge.release(finger),
    onReleaseAll: () => bridge.releaseAll(),
    // The back key on the parents' page closes it, and never reaches the lessons.
    onBack: () => (parents.isOpen ? parents.close() : resting || !who.hidden ? null : bridge.back()),
    onGesture: () => sound.unlock(),
    keepHistory: () => settings.get().stayInApp,
    onHover: (x, y) => { hover = x === null ? null : view.toStage(x, y); },
  });
  // The stage's controls for assistive technology, kept in step with the stage.
  const controls = new StageControls({
    root: document.getElementById('stage-controls'),
    bridge,
    view,
    lessons: bundle.lessons || [],
    openParents: () => parents.open(),
  });
  window.__littleLessons.controls = () => controls.names();
  checkPlayTime(0);
  askWhoIsPlaying();
  // The pointer over a control: a hand where a tap would be taken, looked up once a frame.
  let hover = null;
  let cursor = '';
  const updateCursor = () => {
    const want = hover && bridge.takesTapAt(hover[0], hover[1]) ? 'pointer' : '';
    if (want !== cursor) canvas.style.cursor = cursor = want;
  };
  // Upright on a phone the stage would leave a finger's target under 48 CSS pixels (96 units):
  // a picture asks to turn the phone instead.
  const turn = document.getElementById('turn');
  const checkShape = () => {
    const w = canvas.clientWidth, h = canvas.clientHeight;
    const tooSmall = Math.min(w / 1280, h / 720) * 96 < 48;
    turn.hidden = !(h > w && tooSmall);
  };
  checkShape();
  let resized = false;
  const onResize = () => {
    checkShape();
    if (view.measure()) {
      screen.resize(view.width, view.height);
      resized = true;
    }
  };
  window.addEventListener('resize', onResize);
  window.addEventListener('orientationchange', onResize);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', onResize);

  let last = null;
  let running = true;
  let frameHandle = 0;
  // Wakes a sleeping loop: the steps owed run now, and frames follow. `stayAsleep`: the timer's
  // look, which sleeps again when the core is still quiet.
  function wake(stayAsleep = false) {
    if (!sleeping) return;
    clearTimeout(sleeping);
    sleeping = 0;
    stats.asleep = false;
    frame(performance.now(), stayAsleep);
  }
  const sleep = (ms) => {
    sleeping = setTimeout(() => wake(true), ms);
    afterQuiet = true;
    stats.sleeps += 1;
    stats.asleep = true;
  };
  const frame = (now, maySleep = true) => {
    frameHandle = 0;
    if (!running) return;
    const begin = performance.now();
    // An animation frame's time can be a little before that of a wake-up just run.
    const seconds = last === null ? 0 : Math.max(0, now - last) / 1000;
    last = last === null ? now : Math.max(last, now);
    // Resting, the stage stands still (once it has shown its first frame).
    if (resting && !firstPaint) {
      frameHandle = requestAnimationFrame(frame);
      return;
    }
    // Play time counts real time, up to a second a frame (a frame after a stall is not play).
    if (!parents.isOpen && who.hidden) checkPlayTime(Math.min(seconds, 1));
    const steps = bridge.frame(seconds, afterQuiet);
    afterQuiet = false;
    const cored = performance.now();
    screen.present(bridge, (steps > 0 && bridge.drawingChanged()) || resized);
    if (hover || cursor) updateCursor();
    if ((steps > 0 && bridge.drawingChanged()) || resized) controls.stale();
    controls.update(begin);
    resized = false;
    const painted = performance.now();
    // A frame that changes only the positions of what plays asks nothing of a sound layer that
    // already plays it all.
    if (bridge.soundChanged() || !sound.settled) sound.update(bridge.clips(), bridge.voices());
    if (recording) drainTrace();
    if (bridge.parentsRequested() && !resting) {
      bridge.releaseAll();  // the page takes the finger that opened it
      parents.open();
    }
    if (bridge.settingsChanges() !== settingsChanges || begin - lastSave > SAVE_EVERY_MS) saveSettings();
    const spent = performance.now() - begin;
    stats.coreMs += cored - begin;
    stats.paintMs += painted - cored;
    stats.soundMs += begin + spent - painted;
    stats.frames += 1;
    stats.busyMs += spent;
    stats.steps += steps;
    // Where the core's clock stood against the page's at this frame (for tests).
    stats.coreSeconds = bridge.time();
    stats.frameAt = last;
    if (spent > stats.worstMs) stats.worstMs = spent;
    if (bridge.quitRequested()) {
      end();
      return;
    }
    const quiet = bridge.quietFor();
    if (maySleep && !firstPaint && quiet >= QUIET_MIN_S && (sound.settled || !sound.ctx) && !resized) {
      sleep(Math.min(QUIET_WAKE_MS, (quiet - QUIET_EARLY_S) * 1000));
      return;
    }
    frameHandle = requestAnimationFrame(frame);
  };

  const end = () => {
    running = false;
    saveSettings();
    sound.stopAll();
    const standalone = matchMedia('(display-mode: standalone)').matches || navigator.standalone === true;
    if (standalone) window.close();
    // A browser tab cannot be closed by its page (and an installed app may refuse): a way back in.
    setTimeout(() => {
      document.getElementById('end').hidden = false;
      const again = document.getElementById('again');
      again.onclick = () => location.reload();
      again.focus();
    }, standalone ? 300 : 0);
  };

  window.addEventListener('pagehide', () => {
    saveSettings();
    sound.close();
  });
  document.addEventListener('visibilitychange', () => {
    if (!running) return;
    if (document.hidden) {
      saveSettings();
      sound.pause();
      if (frameHandle) cancelAnimationFrame(frameHandle);
      frameHandle = 0;
      // Hidden, nothing runs; the time away is not made up (below).
      clearTimeout(sleeping);
      sleeping = 0;
      stats.asleep = afterQuiet = false;
    } else {
      // Back from hiding: the time away is not made up in steps.
      last = null;
      bridge.resume();
      sound.resume();
      if (!frameHandle) frameHandle = requestAnimationFrame(frame);
    }
  });
  frameHandle = requestAnimationFrame(frame);
}

boot().catch((e) => showFault(`Little Lessons could not start.\n${e.message || e}`));
