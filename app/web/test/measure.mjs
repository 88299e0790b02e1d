// Measures the web app as served from a local server: what it weighs, how it fares on a phone's
// link, what it costs at rest, and the main thread's time per frame.
//
// frames: in headless Chromium, the time to the first interactive frame (first visit and repeat
// visits), the main-thread time per frame at rest in the menu, in a close-up, during a sing-along
// and during a round of the game (also with the CPU slowed four times, as on a cheap phone). A
// frame's time is the app's own: its frame callback from start to end (core, drawing hand-off,
// sound) and the frames it hands the painter when the painter becomes free, as the page counts
// it; beside it, the renderer's main-thread task time per frame as Chromium counts it (the app's
// work with the browser's: style, timers, messages, collection). Both also per second of wall time:
// a stage at rest presents a frame a second or so (the loop sleeps), and its cost is what a second
// of it takes.
//
// network: a first visit through a shaped link (shaper.mjs: the service worker is slowed too) at
// 1.6 Mbit/s with 150 ms round trips and at 400 kbit/s with 400 ms: the bytes sent down against the
// build's total, the first interactive frame, when the offline copy holds every file the app needs
// (against the transfer floor: the build's bytes at the link's rate), a reopen from the offline
// copy (and the requests the page made before its first frame), then a reload with the link gone
// that opens a lesson.
//
// cpu: the CPU time of all the browser's processes per second of wall time: a blank page, a page
// that only runs requestAnimationFrame, the idle menu, a close-up at rest, a sing-along, a round
// of the game.
//
// engines: the first frame in Firefox and WebKit (engines.mjs; WebKit needs a display), with the
// painter worker and with ?main-thread-paint.
//
// Each figure is the median of LL_MEASURE_RUNS runs (default 3), with the lowest and highest.
//
//   node measure.mjs            (LL_WEB_DIR overrides build/web; LL_MEASURE=frames,network,cpu,engines
//                                chooses; LL_LINKS=1600/150,400/400 the links)

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { createServer } from '../serve.mjs';
import { createShaper, treeCpuSeconds } from './shaper.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.env.LL_WEB_DIR || path.join(here, '../../../build/web'));
const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
const modes = new Set((process.env.LL_MEASURE || 'frames,network,cpu,engines').split(','));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function files(dir, base = dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? files(path.join(dir, e.name), base)
    : [path.relative(base, path.join(dir, e.name))]));
}
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length;
const text = /\.(html|js|css|json|wasm|svg|webmanifest|txt|md)$/;
const all = files(webDir);
// What a first visit runs; the Ogg Vorbis fallback runs only where a browser cannot decode Ogg.
const fallback = ['vorbis.wasm', 'vorbis-worker.js', 'vorbis.js'];
const code = all.filter((f) => (f.endsWith('.js') || f.endsWith('.wasm')) && !fallback.includes(f));
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const sentBytes = (f) => (text.test(f) ? gz(f) : fs.statSync(path.join(webDir, f)).size);
const buildTotal = all.reduce((s, f) => s + sentBytes(f), 0);
// The files the offline copy must hold: the service worker's list, without the fallback.
const swText = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8');
const required = JSON.parse(swText.match(/const ASSETS = (?:\/\*.*?\*\/ )?(\[[\s\S]*?\]);/)[1])
  .map(([f]) => f).filter((f) => !fallback.includes(f));

const server = createServer(webDir);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const serverPort = server.address().port;
const url = `http://127.0.0.1:${serverPort}/`;
const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: chromiumPath, args });

async function ready(page, timeout = 10000) {
  const until = Date.now() + timeout;
  for (;;) {
    const up = await page.evaluate(() => !!(window.__littleLessons && window.__littleLessons.ready)).catch(() => false);
    if (up) return;
    if (Date.now() > until) throw new Error('the app did not start');
    await page.waitForTimeout(10);
  }
}
const stats = (page) => page.evaluate(() => window.__littleLessons.stats());
async function taskSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}
async function perFrame(page, cdp, ms) {
  const a = await stats(page);
  const ta = await taskSeconds(cdp);
  await page.waitForTimeout(ms);
  const b = await stats(page);
  const tb = await taskSeconds(cdp);
  const n = b.frames - a.frames;
  // A stage at rest presents few frames (the loop sleeps): the time a second tells its cost then.
  return { frames: n, mean: n ? (b.busyMs - a.busyMs) / n : 0, core: n ? (b.coreMs - a.coreMs) / n : 0,
    present: n ? (b.paintMs - a.paintMs) / n : 0, sound: n ? (b.soundMs - a.soundMs) / n : 0,
    browser: n ? ((tb - ta) * 1000) / n : 0, perSecond: (b.busyMs - a.busyMs) / (ms / 1000),
    browserPerSecond: ((tb - ta) * 1000) / (ms / 1000) };
}
async function tap(page, type, timeout = 6000) {
  const until = Date.now() + timeout;
  for (;;) {
    const o = (await page.evaluate((t) => window.__littleLessons.objects(t), type)).find((x) => x.tappable);
    if (o) {
      await page.mouse.click(o.x, o.y);
      return;
    }
    if (Date.now() > until) throw new Error(`nothing of type ${type} takes a tap`);
    await page.waitForTimeout(20);
  }
}
// The app's states one after the other, `during(name)` measuring each: the menu at rest, a close-up
// of the alphabet at rest (after its zoom and its voice), the sing-along, a round of the game.
async function tour(page, during) {
  // The menu's loading overlay is over, and the tiles' pulse has come to rest (three cycles of 2 s
  // with no touch): the menu as a device left on it shows it.
  await page.waitForTimeout(7000);
  const out = { menu: await during('menu') };
  await tap(page, 'ABClevel');
  await page.waitForTimeout(1500);
  await tap(page, 'AlphabetButton');
  await page.waitForTimeout(3500);
  out.closeUp = await during('closeUp');
  await tap(page, 'ZoomOut5050Script');
  await page.waitForTimeout(1500);
  await tap(page, 'PlayButtonScript');
  await page.waitForTimeout(500);
  out.song = await during('song');
  await tap(page, 'StopButtonScript');
  await page.waitForTimeout(1000);
  await tap(page, 'FindItButton');
  await page.waitForTimeout(1500);
  out.game = await during('game');
  return out;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (xs, digits, unit) => (xs.length > 1
  ? `${median(xs).toFixed(digits)}${unit} (${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)})`
  : `${xs[0].toFixed(digits)}${unit}`);
const ms = (xs) => spread(xs, 3, ' ms');
const whole = (xs) => spread(xs, 0, ' ms');
const runs = Math.max(1, Number(process.env.LL_MEASURE_RUNS) || 3);

console.log(`code (wasm + JavaScript), gzipped: ${kb(code.reduce((s, f) => s + gz(f), 0))}` +
  ` (core.wasm ${kb(gz('core.wasm'))}, core.js ${kb(gz('core.js'))}, the page's own ${kb(code.filter((f) => !f.startsWith('core.')).reduce((s, f) => s + gz(f), 0))})`);
console.log(`the Ogg Vorbis fallback, gzipped (only where Ogg is refused): ${kb(fallback.reduce((s, f) => s + gz(f), 0))}`);
console.log(`the build's total, as sent (text gzipped): ${kb(buildTotal)}`);

// ---- frames: main-thread time per frame ----
// One run of one setting: four visits, then the app's states.
async function frameRun(query, slowdown) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  if (slowdown > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  const visits = [];
  for (let i = 0; i < 4; ++i) {
    await page.goto(url + query);
    await ready(page);
    visits.push(Math.round((await stats(page)).firstFrameMs));
  }
  const states = await tour(page, (name) => perFrame(page, cdp, name === 'song' ? 4000 : 2000));
  await context.close();
  return { visits, ...states };
}
if (modes.has('frames')) {
  const settings = [['worker painter', '', 1], ['main-thread painter', '?main-thread-paint', 1],
    ['worker painter, CPU slowed 4x', '', 4]];
  const results = Object.fromEntries(settings.map(([name]) => [name, []]));
  // Turn about: every setting once per round, so a busy spell of the machine falls on all of them.
  for (let r = 0; r < runs; ++r)
    for (const [name, query, slowdown] of settings) results[name].push(await frameRun(query, slowdown));
  console.log(`main-thread time per frame: median of ${runs} run${runs > 1 ? 's' : ''} (lowest-highest)`);
  for (const [name, rs] of Object.entries(results)) {
    console.log(`${name}: first interactive frame ${whole(rs.map((r) => r.visits[0]))} (first visit),` +
      ` ${whole(rs.flatMap((r) => r.visits.slice(1)))} (repeat visits)`);
    for (const [when, key] of [['menu', 'menu'], ['close-up', 'closeUp'], ['sing-along', 'song'], ['game round', 'game']]) {
      const f = (k) => rs.map((r) => r[key][k]);
      console.log(`  ${when}: ${ms(f('mean'))}; core ${ms(f('core'))}, drawing ${ms(f('present'))}, sound ${ms(f('sound'))};` +
        ` with the browser's work ${ms(f('browser'))}; ${Math.round(median(f('frames')))} frames;` +
        ` a second: ${ms(f('perSecond'))}, with the browser's ${ms(f('browserPerSecond'))}`);
    }
  }
}

// ---- network: a first visit on a phone's link ----
// Until `fn` in the page answers true, polled every `every` ms: the page's clock then (ms since its
// navigation began).
async function pageTimeOf(page, fn, arg, timeout, every = 200) {
  const until = Date.now() + timeout;
  for (;;) {
    const at = await page.evaluate(fn, arg).catch(() => null);
    if (at !== null && at !== false) return at;
    if (Date.now() > until) throw new Error('timed out');
    await sleep(every);
  }
}
// The time at which the offline copy holds every file in `need` (null until then).
const offlineCopyDone = async (need) => {
  const held = new Set();
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    for (const r of await cache.keys()) held.add(new URL(r.url).pathname);
  }
  const missing = need.filter((f) => !held.has(new URL(f, location.href).pathname));
  return missing.length ? null : performance.now();
};
async function networkRun(kbit, rttMs) {
  const shaper = createShaper(serverPort, { kbit, rttMs });
  const origin = `http://127.0.0.1:${await shaper.listen()}/`;
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  const floorMs = (buildTotal * 8) / kbit + rttMs;
  await page.goto(origin, { waitUntil: 'commit', timeout: 600000 });
  await ready(page, 600000);
  const firstFrame = (await stats(page)).firstFrameMs;
  const offlineMs = await pageTimeOf(page, offlineCopyDone, required, 10 * floorMs + 60000, 250);
  // Whatever is still on its way (the page's own fetches) ends before the bytes are counted.
  while (shaper.idleFor() < 3000) await sleep(500);
  const bytes = shaper.stats.down;
  await page.goto(origin, { timeout: 600000 });
  await ready(page, 600000);
  const reopen = await page.evaluate(() => {
    const first = window.__littleLessons.stats().firstFrameMs;
    return { ms: first, before: performance.getEntriesByType('resource').filter((e) => e.startTime < first).length + 1 };
  });
  // The link gone: the offline copy alone opens a lesson.
  await shaper.close();
  await context.setOffline(true);
  let offline = 'ok';
  try {
    await page.goto(origin, { timeout: 30000 });
    await ready(page, 30000);
    await page.waitForTimeout(3500);
    await tap(page, 'ABClevel');
    await tap(page, 'AlphabetButton', 10000);
    await pageTimeOf(page, () => window.__littleLessons.sound().started.length > 0, undefined, 10000);
  } catch (e) {
    offline = `failed: ${e.message}`;
  }
  await context.close();
  return { firstFrame, offlineMs, floorMs, bytes, reopen, offline };
}
if (modes.has('network')) {
  const links = (process.env.LL_LINKS || '1600/150,400/400').split(',').map((l) => l.split('/').map(Number));
  for (const [kbit, rttMs] of links) {
    const rs = [];
    for (let r = 0; r < runs; ++r) rs.push(await networkRun(kbit, rttMs));
    const f = (k) => rs.map((r) => r[k]);
    console.log(`a first visit at ${kbit} kbit/s, ${rttMs} ms round trips (median of ${runs}):`);
    console.log(`  bytes on the wire ${spread(f('bytes').map((b) => b / 1024), 0, ' KB')}` +
      ` = ${spread(f('bytes').map((b) => b / buildTotal), 2, 'x')} the build's total`);
    console.log(`  first interactive frame ${whole(f('firstFrame'))}`);
    console.log(`  works offline after ${spread(f('offlineMs').map((t) => t / 1000), 1, ' s')}; transfer floor` +
      ` ${(rs[0].floorMs / 1000).toFixed(1)} s: ${spread(rs.map((r) => r.offlineMs / r.floorMs), 2, 'x')}`);
    console.log(`  reopen from the offline copy ${whole(rs.map((r) => r.reopen.ms))},` +
      ` ${Math.round(median(rs.map((r) => r.reopen.before)))} requests before its first frame`);
    console.log(`  a reload with the link gone opens a lesson and plays it: ${rs.map((r) => r.offline).join(', ')}`);
  }
}

// ---- cpu: the cost of each state per second of wall time, all the browser's processes ----
const browserCpu = () => {
  // The browser is this process's child; its helpers are under it.
  let total = 0;
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === process.pid) total += treeCpuSeconds(Number(name));
    } catch { /* ended */ }
  }
  return total;
};
async function cpuPerSecond(page, ms = 5000) {
  await page.waitForTimeout(500);
  const a = browserCpu();
  const t = performance.now();
  await page.waitForTimeout(ms);
  return ((browserCpu() - a) * 1000) / ((performance.now() - t) / 1000);
}
async function cpuRun() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 });
  let page = await context.newPage();
  await page.goto('about:blank');
  const blank = await cpuPerSecond(page);
  await page.setContent('<script>requestAnimationFrame(function f() { requestAnimationFrame(f); });</script>');
  const raf = await cpuPerSecond(page);
  await page.close();
  page = await context.newPage();
  // A later visit, once the first one's downloads have ended: what the app costs day to day.
  await page.goto(url);
  await ready(page);
  await pageTimeOf(page, offlineCopyDone, required, 120000, 250);
  await page.goto(url);
  await ready(page);
  const states = await tour(page, () => cpuPerSecond(page));
  await context.close();
  return { blank, raf, ...states };
}
if (modes.has('cpu')) {
  const rs = [];
  for (let r = 0; r < runs; ++r) rs.push(await cpuRun());
  const f = (k) => rs.map((r) => r[k]);
  console.log(`CPU of all the browser's processes per second of wall time (median of ${runs}):`);
  for (const [name, key] of [['a blank page', 'blank'], ['a page that only runs requestAnimationFrame', 'raf'],
    ['the idle menu', 'menu'], ['a close-up at rest', 'closeUp'], ['a sing-along', 'song'], ['a game round', 'game']])
    console.log(`  ${name}: ${whole(f(key))}${key === 'blank' || key === 'raf' ? ''
      : ` = ${spread(rs.map((r) => r[key] / r.raf), 2, 'x')} the requestAnimationFrame page`}`);
}
await browser.close();
server.close();

// ---- engines: the first frame in Firefox and WebKit ----
if (modes.has('engines')) {
  const { engineProgram, openEngine } = await import('./engines.mjs');
  const engineServer = createServer(webDir);
  await new Promise((resolve) => engineServer.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${engineServer.address().port}/`;
  for (const name of ['chromium', 'firefox', 'webkit']) {
    if (typeof engineProgram(name) !== 'string') {
      console.log(`${name}: not measured (needs ${engineProgram(name).missing})`);
      continue;
    }
    const firsts = { '': [], 'main-thread-paint': [] };
    let visit = 0;
    for (let r = 0; r < runs; ++r) {
      for (const query of Object.keys(firsts)) {
        const b = await openEngine(name, { width: 960, height: 600 });
        try {
          // A fresh browser each time: a first visit.
          await b.goto(`${origin}?visit=${++visit}${query ? `&${query}` : ''}`);
          for (let i = 0; i < 600; ++i) {
            const at = await b.run(() => (window.__littleLessons && window.__littleLessons.ready
              ? window.__littleLessons.stats().firstFrameMs : 0));
            if (at) {
              firsts[query].push(at);
              break;
            }
            await sleep(50);
          }
        } finally {
          await b.close();
        }
      }
    }
    console.log(`${name}: first frame of a first visit ${whole(firsts[''])} with the painter worker,` +
      ` ${whole(firsts['main-thread-paint'])} with ?main-thread-paint`);
  }
  engineServer.close();
}
