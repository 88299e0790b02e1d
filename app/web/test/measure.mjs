// Measures the web app as served from a local server, in headless Chromium: the time to the first
// interactive frame (first visit and repeat visits), the main-thread time per frame at rest in the
// menu, in a close-up and during a sing-along (also with the CPU slowed four times, as on a cheap
// phone), and what the code and a first visit weigh gzipped.
//
// A frame's time is the app's own: its frame callback from start to end (core, drawing hand-off,
// sound) and the frames it hands the painter when the painter becomes free, as the page counts
// it; beside it, the renderer's main-thread task time per frame as
// Chromium counts it (the app's work with the browser's: style, timers, messages, collection).
// Each figure is the median of LL_MEASURE_RUNS runs (default 3), with the lowest and highest.
//
//   node measure.mjs            (LL_WEB_DIR overrides build/web)

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { createServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.env.LL_WEB_DIR || path.join(here, '../../../build/web'));
const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();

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

const server = createServer(webDir);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;
const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: chromiumPath, args });

async function ready(page) {
  for (let i = 0; i < 500; ++i) {
    if (await page.evaluate(() => !!(window.__littleLessons && window.__littleLessons.ready))) return;
    await page.waitForTimeout(10);
  }
  throw new Error('the app did not start');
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
  return { frames: n, mean: (b.busyMs - a.busyMs) / n, core: (b.coreMs - a.coreMs) / n,
    present: (b.paintMs - a.paintMs) / n, sound: (b.soundMs - a.soundMs) / n, browser: ((tb - ta) * 1000) / n };
}
async function tap(page, type) {
  for (let i = 0; i < 300; ++i) {
    const o = (await page.evaluate((t) => window.__littleLessons.objects(t), type)).find((x) => x.tappable);
    if (o) {
      await page.mouse.click(o.x, o.y);
      return;
    }
    await page.waitForTimeout(20);
  }
  throw new Error(`nothing of type ${type} takes a tap`);
}

// One run of one setting: four visits, then the menu at rest, a close-up of the alphabet at rest
// (after its zoom and its voice), and the alphabet's sing-along.
async function run(query, slowdown) {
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
  await page.waitForTimeout(500);
  const menu = await perFrame(page, cdp, 2000);
  await tap(page, 'ABClevel');
  await page.waitForTimeout(1500);
  await tap(page, 'AlphabetButton');
  await page.waitForTimeout(2500);
  const closeUp = await perFrame(page, cdp, 2000);
  await tap(page, 'ZoomOut5050Script');
  await page.waitForTimeout(1500);
  await tap(page, 'PlayButtonScript');
  await page.waitForTimeout(500);
  const song = await perFrame(page, cdp, 4000);
  await context.close();
  return { visits, menu, closeUp, song };
}

const runs = Math.max(1, Number(process.env.LL_MEASURE_RUNS) || 3);
const settings = [['worker painter', '', 1], ['main-thread painter', '?main-thread-paint', 1],
  ['worker painter, CPU slowed 4x', '', 4]];
const results = Object.fromEntries(settings.map(([name]) => [name, []]));
// Turn about: every setting once per round, so a busy spell of the machine falls on all of them.
for (let r = 0; r < runs; ++r)
  for (const [name, query, slowdown] of settings) results[name].push(await run(query, slowdown));
await browser.close();
server.close();

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (xs) => (xs.length > 1 ? `${median(xs).toFixed(3)} ms (${Math.min(...xs).toFixed(3)}-${Math.max(...xs).toFixed(3)})`
  : `${xs[0].toFixed(3)} ms`);
const whole = (xs) => `${Math.round(median(xs))} ms`;
console.log(`code (wasm + JavaScript), gzipped: ${kb(code.reduce((s, f) => s + gz(f), 0))}` +
  ` (core.wasm ${kb(gz('core.wasm'))}, core.js ${kb(gz('core.js'))}, the page's own ${kb(code.filter((f) => !f.startsWith('core.')).reduce((s, f) => s + gz(f), 0))})`);
console.log(`the Ogg Vorbis fallback, gzipped (only where Ogg is refused): ${kb(fallback.reduce((s, f) => s + gz(f), 0))}`);
console.log(`a first visit downloads (text gzipped): ${kb(all.reduce((s, f) => s + (text.test(f) ? gz(f) : fs.statSync(path.join(webDir, f)).size), 0))}`);
console.log(`main-thread time per frame: median of ${runs} run${runs > 1 ? 's' : ''} (lowest-highest)`);
for (const [name, rs] of Object.entries(results)) {
  console.log(`${name}: first interactive frame ${whole(rs.map((r) => r.visits[0]))} (first visit),` +
    ` ${whole(rs.flatMap((r) => r.visits.slice(1)))} (repeat visits)`);
  for (const [when, key] of [['menu', 'menu'], ['close-up', 'closeUp'], ['sing-along', 'song']]) {
    const f = (k) => rs.map((r) => r[key][k]);
    console.log(`  ${when}: ${ms(f('mean'))}; core ${ms(f('core'))}, drawing ${ms(f('present'))}, sound ${ms(f('sound'))};` +
      ` with the browser's work ${ms(f('browser'))}; ${Math.round(median(f('frames')))} frames`);
  }
}
