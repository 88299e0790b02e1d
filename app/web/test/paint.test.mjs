// The painter (shell/draw.js) in Chromium: a frame where a few commands changed paints only the
// part of the canvas they mark, where they were and where they are, and the canvas then shows what
// a painter that paints the whole frame shows, to the pixel.
//
//   node --test paint.test.mjs   (LL_WEB_DIR overrides build/web)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.env.LL_WEB_DIR || path.join(here, '../../../build/web'));
let server, browser, page;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'draw.js')), `${webDir}: no web app (tools/build-web.sh)`);
  server = createServer(webDir);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const args = ['--headless', '--disable-gpu', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'],
    { encoding: 'utf8' }).trim();
  browser = await chromium.launch({ executablePath, args });
  page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/bundle.json`);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Frames as the core writes them (app/web/DrawBuffer.h): each case paints `first`, then `then` on a
// painter that showed the first (and may paint a part) and on a fresh one (which paints it all).
// An item: [kind, x, y, opacity, more]: 'box' a square path of side `more` with an outline, 'text'
// a label, 'faded' an outlined square at opacity < 1 (kept as a bitmap by the painter), 'screen' the
// command that lifts the stage's clip (what follows reaches the letterbox bars). `size`: the canvas's.
const cases = [
  { what: 'one square of many moves', first: [['box', 100, 100, 1, 40], ['box', 600, 300, 1, 60], ['text', 300, 500, 1, 'ABC']],
    then: [['box', 130, 110, 1, 40], ['box', 600, 300, 1, 60], ['text', 300, 500, 1, 'ABC']], part: true },
  { what: 'a label moves over a square', first: [['box', 400, 300, 1, 120], ['text', 200, 300, 1, 'Hello\nthere']],
    then: [['box', 400, 300, 1, 120], ['text', 380, 310, 1, 'Hello\nthere']], part: true },
  { what: 'a faded square fades further and moves', first: [['faded', 500, 200, 0.6, 80], ['box', 540, 220, 1, 30]],
    then: [['faded', 520, 230, 0.3, 80], ['box', 540, 220, 1, 30]], part: true },
  { what: 'a square grows past half the stage: all is painted', first: [['box', 640, 360, 1, 40]],
    then: [['box', 640, 360, 1, 700]], part: false },
  { what: 'an item more: all is painted', first: [['box', 100, 100, 1, 40]],
    then: [['box', 100, 100, 1, 40], ['box', 900, 500, 1, 40]], part: false },
  { what: 'a square over the bars moves after the clip is lifted', size: [800, 360],
    first: [['box', 300, 300, 1, 60], ['screen'], ['box', -60, 200, 1, 90]],
    then: [['box', 300, 300, 1, 60], ['screen'], ['box', -40, 220, 1, 90]], part: true, filled: [50, 110] },
];

test('a frame that changes a few commands paints only around them, and shows what a whole paint shows', async () => {
  const results = await page.evaluate(async (all) => {
    const { Painter } = await import('/draw.js');
    const texts = ['Hello\nthere', 'ABC'];
    function words(items) {
      const w = [5, 0xfff7e8ff, 0x3a344aff];
      const f = (v) => new Uint32Array(new Float32Array([v]).buffer)[0];
      for (const [kind, x, y, opacity, more] of items) {
        if (kind === 'screen') {
          w.push(6);
        } else if (kind === 'text') {
          w.push(3, f(1), 0, 0, f(1), f(x), f(y), f(opacity), 0x224488ff, 0xffffffff, f(3), texts.indexOf(more), f(40));
        } else {
          const h = more / 2;
          w.push(1, f(1), 0, 0, f(1), f(x), f(y), f(opacity), 0xe05a47ff, 0x333333ff, f(6), 5,
            0, f(-h), f(-h), 1, f(h), f(-h), 1, f(h), f(h), 1, f(-h), f(h), 3);
        }
      }
      return new Uint32Array(w);
    }
    const paint = (painter, items) => {
      const u32 = words(items);
      painter.paint(u32, new Float32Array(u32.buffer), 0, u32.length);
    };
    const pixels = (painter) => painter.canvas.getContext('2d')
      .getImageData(0, 0, painter.canvas.width, painter.canvas.height).data;
    const out = [];
    for (const c of all) {
      const [width, height] = c.size || [640, 360];
      const make = () => new Painter(new OffscreenCanvas(width, height), (id) => texts[id], () => new Promise(() => {}), () => {});
      const kept = make(), whole = make();
      paint(kept, c.first);
      paint(kept, c.then);
      paint(whole, c.then);
      const a = pixels(kept), b = pixels(whole);
      let differ = 0;
      for (let k = 0; k < a.length; ++k) if (Math.abs(a[k] - b[k]) > 1) ++differ;
      // A pixel the case expects painted with the squares' fill, not left to the bars or the stage.
      const filled = c.filled ? Array.from(a.subarray(4 * (c.filled[1] * width + c.filled[0]), 4 * (c.filled[1] * width + c.filled[0]) + 3)) : null;
      out.push({ what: c.what, differ, part: kept.lastPaint === 'part', filled });
    }
    return out;
  }, cases);
  for (const [k, r] of results.entries()) {
    assert.equal(r.differ, 0, `${r.what}: ${r.differ} channel values differ from a whole paint`);
    assert.equal(r.part, cases[k].part, `${r.what}: painted ${r.part ? 'a part' : 'the whole'}`);
    if (r.filled) assert.deepEqual(r.filled, [0xe0, 0x5a, 0x47], `${r.what}: not painted at ${cases[k].filled}`);
  }
});
