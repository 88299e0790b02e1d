// Measures the web app as served from a local server, in headless Chromium: the time to the first
// interactive frame (first visit and repeat visits), the main-thread time per frame in the menu
// and during a sing-along (also with the CPU slowed four times, as on a cheap phone), and what the
// code and a first visit weigh gzipped.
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
async function perFrame(page, ms) {
  const a = await stats(page);
  await page.waitForTimeout(ms);
  const b = await stats(page);
  const n = b.frames - a.frames;
  return { frames: n, mean: (b.busyMs - a.busyMs) / n, core: (b.coreMs - a.coreMs) / n,
    present: (b.paintMs - a.paintMs) / n, sound: (b.soundMs - a.soundMs) / n };
}

const results = {};
for (const [name, query, slowdown] of [['worker painter', '', 1], ['main-thread painter', '?main-thread-paint', 1],
  ['worker painter, CPU slowed 4x', '', 4]]) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  if (slowdown > 1) await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  const visits = [];
  for (let i = 0; i < 4; ++i) {
    await page.goto(url + query);
    await ready(page);
    visits.push(Math.round((await stats(page)).firstFrameMs));
  }
  await page.waitForTimeout(500);
  const menu = await perFrame(page, 2000);
  const tap = async (type) => {
    const o = (await page.evaluate((t) => window.__littleLessons.objects(t), type)).find((x) => x.tappable);
    await page.mouse.click(o.x, o.y);
  };
  await tap('ABClevel');
  await page.waitForTimeout(1500);
  await tap('PlayButtonScript');
  await page.waitForTimeout(500);
  const song = await perFrame(page, 4000);
  results[name] = { firstFrameMs: { firstVisit: visits[0], repeatVisits: visits.slice(1) }, menu, song };
  await context.close();
}
await browser.close();
server.close();

const ms = (v) => `${v.toFixed(3)} ms`;
console.log(`code (wasm + JavaScript), gzipped: ${kb(code.reduce((s, f) => s + gz(f), 0))}` +
  ` (core.wasm ${kb(gz('core.wasm'))}, core.js ${kb(gz('core.js'))}, the page's own ${kb(code.filter((f) => !f.startsWith('core.')).reduce((s, f) => s + gz(f), 0))})`);
console.log(`the Ogg Vorbis fallback, gzipped (only where Ogg is refused): ${kb(fallback.reduce((s, f) => s + gz(f), 0))}`);
console.log(`a first visit downloads (text gzipped): ${kb(all.reduce((s, f) => s + (text.test(f) ? gz(f) : fs.statSync(path.join(webDir, f)).size), 0))}`);
for (const [name, r] of Object.entries(results)) {
  console.log(`${name}: first interactive frame ${r.firstFrameMs.firstVisit} ms (first visit), ${r.firstFrameMs.repeatVisits.join(', ')} ms (repeat visits)`);
  for (const [when, f] of [['menu', r.menu], ['sing-along', r.song]])
    console.log(`  main thread per frame, ${when}: ${ms(f.mean)} (core ${ms(f.core)}, drawing ${ms(f.present)}, sound ${ms(f.sound)}; ${f.frames} frames)`);
}
