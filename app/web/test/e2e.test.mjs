// The web app end to end in headless Chromium: served by serve.mjs from build/web, driven by
// touch taps at the places where the scene contract's objects are drawn (found by role through
// the page's read-only test hook), with every request recorded. Screenshots of each step go to
// build/web-test/.
//
//   node --test e2e.test.mjs          (LL_WEB_DIR overrides build/web)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../..');
const webDir = path.resolve(process.env.LL_WEB_DIR || path.join(repo, 'build/web'));
const shots = path.join(repo, 'build/web-test');
// The app is served from a copy, which the update test may change.
const site = path.join(shots, 'site');

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH (apt-get install chromium)');
}

let server, port, origin, browser, context, page;
const requests = [];
const foreign = [];
const problems = [];
const metrics = {};

async function waitFor(what, predicate, arg, timeout = 10000) {
  // Polls with page.evaluate: the page's CSP forbids the string evaluation of waitForFunction.
  const until = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(predicate, arg);
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}
const hook = (name, ...args) => page.evaluate(([n, a]) => window.__littleLessons[n](...a), [name, args]);
const sceneName = () => hook('sceneName');
const objects = (type) => hook('objects', type);
async function tappable(type) {
  return waitFor(`a tappable ${type}`, (t) => window.__littleLessons.objects(t).find((o) => o.tappable) || null, type);
}
async function tapRole(type) {
  const o = await tappable(type);
  await page.touchscreen.tap(o.x, o.y);
  return o;
}
async function shot(name) {
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}
async function waitForScene(name) {
  await waitFor(`scene "${name}"`, (n) => window.__littleLessons.sceneName() === n, name);
}
// Offline for real: the server stops and drops every open connection (the browser's offline mode
// does not stop the service worker's own fetches), and the page is offline too. The server comes
// back on the same port afterwards.
async function offline(body) {
  await new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  await context.setOffline(true);
  try {
    const reported = problems.length;
    const probe = await page.evaluate(() => fetch(`/not-cached-${Date.now()}`).then((r) => r.status, () => 'failed'));
    assert.equal(probe, 'failed', 'the server is out of reach');
    // The probe's own failure is the browser's report of it, not a fault of the app.
    await page.waitForTimeout(100);
    problems.splice(reported, problems.length - reported,
      ...problems.slice(reported).filter((p) => !p.includes('Failed to load resource: net::ERR_FAILED')));
    await body();
  } finally {
    await context.setOffline(false);
    await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  }
}

// Waits for the update that `reg.update()` finds to end, installed or thrown away.
async function updateOutcome() {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    const found = new Promise((resolve) => reg.addEventListener('updatefound', () => resolve(reg.installing)));
    await reg.update();
    const worker = await found;
    await new Promise((resolve) => {
      const done = () => (worker.state === 'redundant' || worker.state === 'installed') && resolve();
      worker.addEventListener('statechange', done);
      done();
    });
    return worker.state;
  });
}

async function load(url) {
  await page.goto(url);
  await waitFor('the first frame', () => window.__littleLessons && window.__littleLessons.ready);
}

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `${webDir}: no web app (tools/build-web.sh)`);
  fs.mkdirSync(shots, { recursive: true });
  fs.rmSync(site, { recursive: true, force: true });
  fs.cpSync(webDir, site, { recursive: true });
  server = createServer(site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  origin = `http://127.0.0.1:${port}`;
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: findChromium(), args });
  context = await browser.newContext({ viewport: { width: 960, height: 540 }, deviceScaleFactor: 2, hasTouch: true,
    isMobile: false });
  // Every request is recorded; one to another origin is refused and remembered.
  await context.route('**/*', (route) => {
    const url = route.request().url();
    requests.push(url);
    if (new URL(url).origin !== origin) {
      foreign.push(url);
      return route.abort();
    }
    return route.continue();
  });
  context.on('serviceworker', (worker) => worker.on('console', (m) => m.type() === 'error' && problems.push(`sw: ${m.text()}`)));
  page = await context.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
});

after(async () => {
  fs.writeFileSync(path.join(shots, 'metrics.json'), `${JSON.stringify(metrics, null, 2)}\n`);
  console.log('metrics', metrics);
  if (browser) await browser.close();
  if (server) server.close();
});

test('the page loads into the menu with no console error, sharp on a dense screen', async () => {
  const started = Date.now();
  await load(`${origin}/?trace`);
  metrics.firstFrameMs = Math.round(await page.evaluate(() => window.__littleLessons.stats().firstFrameMs));
  metrics.loadWallMs = Date.now() - started;
  assert.equal(await sceneName(), 'Main Menu');
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('stage');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight };
  });
  assert.deepEqual([canvas.w, canvas.h], [canvas.cw * 2, canvas.ch * 2], 'the canvas has a pixel per device pixel');
  assert.equal((await hook('sound')).context, 'none', 'no sound before the first tap');
  await shot('01-menu');
  assert.deepEqual(problems, []);
});

test('the system\'s "reduce motion" reaches the core, as it changes too', async () => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await load(`${origin}/?trace`);
  assert.equal(await hook('reducedMotion'), true);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await waitFor('motion again', () => !window.__littleLessons.reducedMotion());
  const settings = await hook('settings');
  assert.equal(settings.reducedMotion, false, 'the system\'s setting is not the parents\' switch');
});

test('the menu at rest asks for no frames, and a tap wakes it with the core on time', async () => {
  // The tiles' pulse rests after three cycles with no touch: then the loop sleeps.
  await waitFor('the loop asleep', () => window.__littleLessons.stats().asleep, undefined, 20000);
  const before = await hook('stats');
  await page.waitForTimeout(2500);
  const during = await hook('stats');
  assert.ok(during.frames - before.frames <= 4, `${during.frames - before.frames} frames in 2.5 s at rest`);
  assert.ok(during.sleeps > before.sleeps, 'it looks again now and then, asleep');
  // A tap on a tile: the steps owed run first, so the core takes it when it happened.
  const abc = await tappable('ABClevel');
  const clock = await page.evaluate(() => {
    const s = window.__littleLessons.stats(), now = performance.now();
    return { core: s.coreSeconds + (now - s.frameAt) / 1000, now, asleep: s.asleep };
  });
  assert.ok(clock.asleep);
  await page.touchscreen.tap(abc.x, abc.y);
  const done = await page.evaluate(() => performance.now());
  await waitFor('frames again', () => !window.__littleLessons.stats().asleep);
  await waitFor('the tap traced', () => window.__littleLessons.trace().some((l) => l.includes('"ev":"tap"')));
  const tap = (await hook('trace')).find((l) => l.includes('"ev":"tap"'));
  const at = JSON.parse(tap).t;
  const soonest = clock.core - 2 / 60, latest = clock.core + (done - clock.now) / 1000 + 3 / 60;
  assert.ok(at >= soonest && at <= latest, `the tap at ${at} s of the core's time, not within ${soonest}-${latest} s`);
  // The page as it was for the tests that follow: no tap yet, no sound.
  await load(`${origin}/?trace`);
});

test('two fingers at once on the alphabet and numbers buttons enter "ABC Level" only, and sound starts then', async () => {
  const abc = await tappable('ABClevel');
  const numbers = await tappable('Numbers');
  const cdp = await context.newCDPSession(page);
  const points = [{ x: abc.x, y: abc.y, id: 0 }, { x: numbers.x, y: numbers.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitForScene('ABC Level');
  const taps = (await hook('trace')).filter((l) => l.includes('"ev":"tap"'));
  assert.equal(taps.length, 1, taps.join('\n'));
  assert.ok(taps[0].includes(`"obj":"${abc.path}"`), taps[0]);
  await waitFor('the sound unlocked', () => window.__littleLessons.sound().context === 'running');
  await waitFor('the music playing', () => window.__littleLessons.sound().voices >= 1);
  await page.waitForTimeout(300);
  await shot('02-abc-level');
});

test('a close-up zooms in and the zoom-out button brings the overview back', async () => {
  const item = await tapRole('AlphabetButton');
  assert.ok(item.path);
  await tappable('ZoomOut5050Script');
  await shot('03-close-up');
  await tapRole('ZoomOut5050Script');
  await waitFor('the overview', () => {
    const ll = window.__littleLessons;
    return !ll.objects('ZoomOut5050Script').some((o) => o.tappable) &&
      ll.objects('AlphabetButton').some((o) => o.tappable) && ll.objects('PlayButtonScript').some((o) => o.tappable);
  });
  await page.waitForTimeout(300);
  await shot('04-overview-again');
});

test('Play starts the sing-along and Stop ends it', async () => {
  await page.evaluate(() => window.__littleLessons.stats());
  const before = await page.evaluate(() => window.__littleLessons.stats());
  await tapRole('PlayButtonScript');
  await tappable('StopButtonScript');
  await page.waitForTimeout(1500);
  const during = await page.evaluate(() => window.__littleLessons.stats());
  metrics.meanFrameMsSingAlong = (during.busyMs - before.busyMs) / (during.frames - before.frames);
  metrics.meanFrameMsOverall = during.meanFrameMs;
  metrics.worstFrameMs = during.worstMs;
  const trace = await hook('trace');
  assert.ok(trace.some((l) => l.includes('"ev":"play"')), 'an item plays its sing-along states');
  await waitFor('a song playing over the music', () => window.__littleLessons.sound().voices >= 2);
  await shot('05-sing-along');
  await tapRole('StopButtonScript');
  await waitFor('the sing-along over', () => {
    const ll = window.__littleLessons;
    return !ll.objects('StopButtonScript').some((o) => o.tappable) && ll.objects('PlayButtonScript').some((o) => o.tappable);
  });
  await page.waitForTimeout(300);
  await shot('06-stopped');
});

test('a round of the game: every question answered from the trace, the stars, then the overview', async () => {
  const count = (fragment) => page.evaluate((f) => window.__littleLessons.trace().filter((l) => l.includes(f)).length,
    fragment);
  const before = await count('"ev":"ask"');
  const rightBefore = await count('"right":true');
  await tapRole('FindItButton');
  for (let q = 1; q <= 5; q++) {
    // The q-th question of the round, from the trace; answered once it has been asked.
    const item = await waitFor(`question ${q}`, (n) => {
      const asks = window.__littleLessons.trace().filter((l) => l.includes('"ev":"ask"'));
      return asks.length >= n ? JSON.parse(asks[n - 1]).item : null;
    }, before + q);
    await tappable('FindItSpeaker');
    if (q === 3) await shot('06b-game-question');
    const target = (await objects('AlphabetButton')).find((o) => o.path === item);
    assert.ok(target && target.tappable, `${item} takes the answer`);
    await page.touchscreen.tap(target.x, target.y);
    await waitFor(`the right answer to question ${q}`,
      (n) => window.__littleLessons.trace().filter((l) => l.includes('"right":true')).length >= n, rightBefore + q);
  }
  await waitFor('the stars dancing', () => window.__littleLessons.trace().some((l) => l.includes('"state":"Dance"')));
  await shot('06c-game-stars');
  await waitFor('the overview after the round', () => {
    const ll = window.__littleLessons;
    return ll.objects('FindItButton').some((o) => o.tappable) && ll.objects('PlayButtonScript').some((o) => o.tappable) &&
      !ll.objects('FindItSpeaker').some((o) => o.tappable);
  }, undefined, 15000);
  const record = await hook('settings');
  const played = record.children[record.current].played['ABC Level'];
  assert.ok(played && played.rounds >= 1, 'the round is kept in what the child has played');
  // Five finds at the first tap, each a box up, among the three letters the first level offers.
  assert.ok(Object.values(played.boxes).reduce((sum, b) => sum + b, 0) >= 5, 'five letters found at the first tap');
});

// A toddler's double tap: two touches 150 ms apart on one spot never undo the first.
async function doubleTap(o) {
  await page.touchscreen.tap(o.x, o.y);
  await page.waitForTimeout(150);
  await page.touchscreen.tap(o.x, o.y);
}
const anyTappable = (type) => page.evaluate((t) => window.__littleLessons.objects(t).some((o) => o.tappable), type);

test('a double tap on Play leaves the sing-along running; one on the zoom-out button leaves the overview', async () => {
  const play = await tappable('PlayButtonScript');
  await doubleTap(play);
  await page.waitForTimeout(600);
  assert.ok(await anyTappable('StopButtonScript'), 'the sing-along runs: Stop takes taps');
  assert.ok(!(await anyTappable('PlayButtonScript')), 'and Play is not back');
  await page.waitForTimeout(500);
  await shot('05b-double-tap-play');
  const plays = (await hook('trace')).filter((l) => l.includes('"ev":"tap"') && l.includes('"ok":true'));
  assert.ok(plays.at(-1).includes('PlayButtonScript') || plays.at(-1).includes('/Play"'), plays.at(-1));
  await tapRole('StopButtonScript');
  await tappable('PlayButtonScript');

  await tapRole('AlphabetButton');
  const zoomOut = await tappable('ZoomOut5050Script');
  await doubleTap(zoomOut);
  await waitFor('the overview', () => {
    const ll = window.__littleLessons;
    return !ll.objects('ZoomOut5050Script').some((o) => o.tappable) && ll.objects('PlayButtonScript').some((o) => o.tappable);
  });
  await page.waitForTimeout(1500);
  assert.ok(await anyTappable('PlayButtonScript'), 'the overview stays');
  assert.ok(!(await anyTappable('ZoomOut5050Script')), 'no close-up came back');
  await shot('05c-double-tap-zoom-out');
});

test('a mouse over a control that takes taps shows a hand', async () => {
  const play = await tappable('PlayButtonScript');
  await page.mouse.move(play.x, play.y);
  await waitFor('a hand over Play', () => document.getElementById('stage').style.cursor === 'pointer');
  const view = page.viewportSize();
  await page.mouse.move(view.width / 2, view.height - 4);
  await waitFor('no hand over the backdrop', () => document.getElementById('stage').style.cursor === '');
});

test('a hidden page pauses the simulation and the sound, and goes on without catching up', async () => {
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await page.waitForTimeout(100);
  const before = await hook('stats');
  assert.equal((await hook('sound')).context, 'suspended');
  await page.waitForTimeout(1000);
  const during = await hook('stats');
  assert.equal(during.steps, before.steps, 'no step while hidden');
  await setHidden(false);
  await page.waitForTimeout(200);
  const after = await hook('stats');
  assert.ok(after.steps - during.steps <= 20, `${after.steps - during.steps} steps in 0.2 s after coming back`);
  await waitFor('the sound going on', () => window.__littleLessons.sound().context === 'running');
});

test('the back key returns to the menu; the window may change shape at any time', async () => {
  await page.keyboard.press('Escape');
  await waitForScene('Main Menu');
  await page.setViewportSize({ width: 540, height: 720 });
  await page.waitForTimeout(200);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('stage');
    return [c.width, c.height];
  });
  assert.deepEqual(canvas, [1080, 1440], 'redrawn at the new size');
  await shot('07-menu-portrait');
  await page.setViewportSize({ width: 960, height: 540 });
});

// Real touches through the browser's input pipeline, each point by an id of its own: a touchStart
// or touchMove lists every point down (those already down and not moved stay as they are), a
// touchEnd the point that lifts.
async function fingers() {
  const cdp = await context.newCDPSession(page);
  const down = new Map();
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    down: (id, at) => (down.set(id, { x: at.x, y: at.y, id }), send('touchStart', [...down.values()])),
    move: (id, at) => (down.set(id, { x: at.x, y: at.y, id }), send('touchMove', [...down.values()])),
    up: (id) => {
      const point = down.get(id);
      down.delete(id);
      return send('touchEnd', [point]);
    },
  };
}
const parentsOpened = async () => (await hook('trace')).filter((l) => l.includes('"ev":"parents"')).length;
async function closeParents() {
  await page.keyboard.press('Escape');
  await waitFor('the lessons again', () => !window.__littleLessons.parentsOpen());
}

test('a thumb resting on the stage blocks no other finger: a lesson button and the parents\' button still answer', async () => {
  await waitForScene('Main Menu');
  const thumb = { x: 20, y: 270 };  // on the backdrop at the stage's left edge, where a hand holds a tablet
  const f = await fingers();
  await f.down(0, thumb);
  await page.waitForTimeout(200);
  const before = (await hook('trace')).length;
  const abc = await tappable('ABClevel');
  await f.down(1, abc);
  await page.waitForTimeout(100);
  await f.up(1);
  await waitForScene('ABC Level');
  const taps = (await hook('trace')).slice(before).filter((l) => l.includes('"ev":"tap"'));
  assert.deepEqual(taps.map((l) => JSON.parse(l).obj), [abc.path], 'the second finger tapped the lesson button');
  await page.keyboard.press('Escape');
  await waitForScene('Main Menu');

  // The thumb still resting, a finger holds the parents' button; the thumb lifting lets go of nothing.
  const gate = await tappable('ParentGate');
  const opened = await parentsOpened();
  await f.down(2, gate);
  await page.waitForTimeout(800);
  await f.up(0);
  await waitFor('the parents\' page', () => window.__littleLessons.parentsOpen(), undefined, 5000);
  await f.up(2);
  assert.equal(await parentsOpened(), opened + 1);
  await closeParents();
});

test('a hold on the parents\' button ends when its finger slides off, to the stage\'s middle or off the window', async () => {
  const gate = await tappable('ParentGate');
  const view = page.viewportSize();
  const opened = await parentsOpened();
  const f = await fingers();
  for (const [where, to] of [['the middle of the stage', { x: view.width / 2, y: view.height / 2 }],
    ['off the window', { x: view.width + 40, y: gate.y }]]) {
    await f.down(0, gate);
    await page.waitForTimeout(1000);
    await f.move(0, to);
    await page.waitForTimeout(3000);
    assert.equal(await hook('parentsOpen'), false, `slid to ${where}: the page stays shut`);
    await f.up(0);
  }
  assert.equal(await parentsOpened(), opened);
  // A finger that moves about on the button keeps its hold.
  await f.down(0, gate);
  await page.waitForTimeout(1000);
  await f.move(0, { x: gate.x + 6, y: gate.y - 4 });
  await waitFor('the parents\' page', () => window.__littleLessons.parentsOpen(), undefined, 5000);
  await f.up(0);
  await shot('07b-parents-after-a-touch-hold');
  await closeParents();
});

test('an offline reload still runs a lesson, and the Android back gesture returns to the menu', async () => {
  await waitFor('the service worker in control', () => navigator.serviceWorker && navigator.serviceWorker.controller !== null &&
    navigator.serviceWorker.controller.state === 'activated');
  assert.equal(await waitFor('the offline copy whole', () => {
    const s = window.__littleLessons.offline();
    return s === 'waiting' || s === 'filling' ? null : s;
  }, undefined, 60000), 'ready');
  await offline(async () => {
    await load(`${origin}/`);
    assert.equal(await sceneName(), 'Main Menu');
    await tapRole('ABClevel');
    await waitForScene('ABC Level');
    await tapRole('AlphabetButton');
    await tappable('ZoomOut5050Script');
    await shot('08-offline-close-up');
    await page.goBack();
    await waitForScene('Main Menu');
  });
});

test('an update that fails half-way leaves the old version working offline', async () => {
  const cachesBefore = await page.evaluate(() => caches.keys());
  const reported = problems.length;
  // A new version whose list names a file with the wrong hash, as when a deploy is caught half-way.
  const swFile = path.join(site, 'sw.js');
  const original = fs.readFileSync(swFile, 'utf8');
  fs.writeFileSync(swFile, original.replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-next'")
    .replace(/"sha256-[^"]*"/, '"sha256-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="'));
  let outcome;
  try {
    outcome = await updateOutcome();
  } finally {
    fs.writeFileSync(swFile, original);
  }
  assert.equal(outcome, 'redundant', 'the broken update is thrown away');
  assert.deepEqual(await page.evaluate(() => caches.keys()), cachesBefore, 'the old cache alone is left');
  // The failed install is the worker's own report; nothing else may have gone wrong meanwhile.
  problems.splice(reported, problems.length - reported,
    ...problems.slice(reported).filter((p) => !p.startsWith('sw: ')));
  await offline(async () => {
    await load(`${origin}/`);
    assert.equal(await sceneName(), 'Main Menu');
  });
});

test('an update of the worker\'s code alone that fails leaves the offline copy it serves from', async () => {
  const cachesBefore = await page.evaluate(() => caches.keys());
  const reported = problems.length;
  // The same version (as when the version did not cover the worker), other code, a broken file.
  const swFile = path.join(site, 'sw.js');
  const original = fs.readFileSync(swFile, 'utf8');
  fs.writeFileSync(swFile, `${original.replace(/"sha256-[^"]*"/, '"sha256-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="')}\n// next\n`);
  let outcome;
  try {
    outcome = await updateOutcome();
  } finally {
    fs.writeFileSync(swFile, original);
  }
  assert.equal(outcome, 'redundant', 'the broken update is thrown away');
  assert.deepEqual(await page.evaluate(() => caches.keys()), cachesBefore, 'the live cache is still there');
  problems.splice(reported, problems.length - reported,
    ...problems.slice(reported).filter((p) => !p.startsWith('sw: ')));
  await offline(async () => {
    await load(`${origin}/`);
    assert.equal(await sceneName(), 'Main Menu');
  });
});

test('the back key in the menu ends the app with a way to start again', async () => {
  // (Where a parent turned "stay in the app" off: the web app's first record has it on.)
  await page.evaluate(() => localStorage.setItem('littleLessons.settings', '{"version": 2, "stayInApp": false}'));
  await page.reload();
  await waitFor('the first frame', () => window.__littleLessons && window.__littleLessons.ready);
  await page.waitForTimeout(3500);
  await page.keyboard.press('Escape');
  await waitFor('the end screen', () => !document.getElementById('end').hidden);
  await shot('09-end');
  await page.click('#again');
  await waitFor('the first frame', () => window.__littleLessons && window.__littleLessons.ready);
  assert.equal(await sceneName(), 'Main Menu');
});

test('served isolated, the page shares its frames with its painter; by message they paint as well', async () => {
  await load(`${origin}/`);
  assert.equal(await page.evaluate(() => crossOriginIsolated), true, 'the server isolates the page');
  await load(`${origin}/?message-paint`);
  await tapRole('ABClevel');
  await waitForScene('ABC Level');
  await page.waitForTimeout(300);
  await shot('10-message-paint');
});

test('where a canvas cannot move to a worker the page paints it itself, the same way', async () => {
  await load(`${origin}/?main-thread-paint`);
  await tapRole('ABClevel');
  await waitForScene('ABC Level');
  await page.waitForTimeout(300);
  await shot('10-main-thread-paint');
});

test('with Ogg Vorbis refused, a whole sing-along plays every clip through the page\'s own decoder', async () => {
  const index = JSON.parse(fs.readFileSync(path.join(site, 'content/audio/index.json'), 'utf8'));
  const songs = Object.keys(index).filter((f) => f.startsWith('audio/shapes/') && f.endsWith('-song.ogg'));
  await load(`${origin}/?refuse-ogg&trace`);
  await page.waitForTimeout(3100);
  await tapRole('Shapes');
  await waitForScene('Shapes level');
  await tapRole('PlayButtonScript');
  await tappable('StopButtonScript');
  const started = Date.now();
  const seconds = songs.reduce((s, f) => s + index[f].length, 0);
  await waitFor('the sing-along over', () => window.__littleLessons.objects('PlayButtonScript').some((o) => o.tappable),
    undefined, (seconds + 30) * 1000);
  const sound = await hook('sound');
  assert.equal(sound.oggRefused, true);
  assert.deepEqual(songs.filter((f) => !sound.started.includes(f)), [], 'every song sounded');
  assert.deepEqual(sound.started.filter((f) => sound.fallback.frames[f] !== index[f].frames), [],
    'every clip that sounded was decoded by the page, to the sample');
  metrics.refusedOggSingAlong = { songs: songs.length, seconds: Math.round((Date.now() - started) / 1000),
    clipsDecoded: sound.fallback.clips, workerMs: Math.round(sound.fallback.ms) };
});

// The music damaged (cut inside its headers), in a page of its own with no service worker: it
// is tried once, by the browser's decoder and the page's own, and is silent from then on while the
// frames keep asking for it; the voices sound.
for (const [name, query] of [['where the browser decodes Ogg', ''], ['with Ogg Vorbis refused', '?refuse-ogg']]) {
  test(`a damaged music file is tried once and then is silent, ${name}`, async () => {
    const music = 'audio/music/background.ogg';
    const damaged = fs.readFileSync(path.join(site, 'content', music)).subarray(0, 2035);
    const own = await browser.newContext({ viewport: { width: 960, height: 540 }, hasTouch: true, serviceWorkers: 'block' });
    let served = 0;
    await own.route('**/*', (route) => {
      const url = new URL(route.request().url());
      if (url.origin !== origin) return route.abort();
      if (url.pathname !== `/content/${music}`) return route.continue();
      served += 1;
      return route.fulfill({ body: damaged, contentType: 'audio/ogg' });
    });
    const mainPage = page;
    page = await own.newPage();
    const errors = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    try {
      await load(`${origin}/${query}`);
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      await waitFor('the music given up', (f) => f in window.__littleLessons.sound().failed, music);
      await page.waitForTimeout(2000);
      await tapRole('AlphabetButton');
      const sound = await waitFor('a voice sounding', (f) => {
        const s = window.__littleLessons.sound();
        return s.started.some((clip) => clip !== f) ? s : null;
      }, music);
      assert.deepEqual(sound.tries[music], 1, 'one decode of the music');
      assert.equal(served, 1, 'one request for it');
      assert.ok(!sound.started.includes(music), 'the music is silent');
      assert.equal(sound.oggRefused, query !== '', 'a damaged file does not make the browser out to refuse Ogg');
      assert.deepEqual(errors.map((e) => e.includes(music)), [true], errors.join('\n'));
    } finally {
      page = mainPage;
      await own.close();
    }
  });
}

test('a phone: upright it asks to be turned, on its side every target is at least 48 px and a tap in a bar ripples', async () => {
  const phone = await browser.newContext({ viewport: { width: 360, height: 740 }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true });
  await phone.route('**/*', (route) => (new URL(route.request().url()).origin === origin ? route.continue() : route.abort()));
  const p = await phone.newPage();
  try {
    await p.goto(`${origin}/`);
    const until = Date.now() + 10000;
    while (!(await p.evaluate(() => window.__littleLessons && window.__littleLessons.ready))) {
      if (Date.now() > until) throw new Error('timed out waiting for the first frame on the phone');
      await new Promise((r) => setTimeout(r, 25));
    }
    assert.ok(await p.evaluate(() => document.getElementById('splash').hidden ||
      document.getElementById('splash').classList.contains('gone')), 'the start picture gives way to the first frame');
    assert.equal(await p.evaluate(() => document.getElementById('turn').hidden), false, 'upright: the turn picture');
    await p.waitForTimeout(400);
    await p.screenshot({ path: path.join(shots, 'phone-portrait.png') });
    await p.setViewportSize({ width: 740, height: 360 });
    await p.waitForTimeout(300);
    assert.equal(await p.evaluate(() => document.getElementById('turn').hidden), true, 'on its side: the stage');
    const target = await p.evaluate(() => {
      const c = document.getElementById('stage');
      return Math.min(c.clientWidth / 1280, c.clientHeight / 720) * 96;
    });
    assert.ok(target >= 48, `a 96-unit target is ${target} px`);
    await p.screenshot({ path: path.join(shots, 'phone-landscape.png') });
    // Into a lesson on the phone: its controls take taps where they are drawn.
    const abc = await p.evaluate(() => window.__littleLessons.objects('ABClevel').find((o) => o.tappable));
    await p.touchscreen.tap(abc.x, abc.y);
    const inLesson = Date.now() + 10000;
    while (!(await p.evaluate(() => window.__littleLessons.sceneName() === 'ABC Level' &&
      window.__littleLessons.objects('PlayButtonScript').some((o) => o.tappable)))) {
      if (Date.now() > inLesson) throw new Error('timed out waiting for the lesson on the phone');
      await new Promise((r) => setTimeout(r, 25));
    }
    await p.waitForTimeout(300);
    await p.screenshot({ path: path.join(shots, 'phone-landscape-lesson.png') });
    // A finger in a letterbox bar (50 px wide on each side here) gets its ripple there too.
    const bar = { x: 0, y: 130, width: 50, height: 100 };
    const ripple = async () => {
      const png = await p.screenshot({ clip: bar });
      return p.evaluate(async (bytes) => {
        const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const ctx = c.getContext('2d');
        ctx.drawImage(image, 0, 0);
        const d = ctx.getImageData(0, 0, c.width, c.height).data;
        let off = 0;  // pixels not of the bars' colour, 58 52 74
        for (let i = 0; i < d.length; i += 4)
          if (Math.abs(d[i] - 58) + Math.abs(d[i + 1] - 52) + Math.abs(d[i + 2] - 74) > 24) off += 1;
        return off;
      }, [...png]);
    };
    assert.equal(await ripple(), 0, 'the bar is plain before the tap');
    await p.touchscreen.tap(25, 180);
    await p.waitForTimeout(80);
    assert.ok(await ripple() > 100, 'the tap in the bar shows its ripple there');
    await p.screenshot({ path: path.join(shots, 'phone-landscape-bar-tap.png') });
  } finally {
    await phone.close();
  }
});

test('no request left the origin and nothing went wrong on the way', () => {
  assert.deepEqual(foreign, []);
  assert.ok(requests.length > 0);
  assert.deepEqual(problems, []);
});
