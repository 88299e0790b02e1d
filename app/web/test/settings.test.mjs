// The settings record in local storage, in headless Chromium: two tabs of the app change it at
// once and neither change is lost; a full storage is shown to the parent; a record the app cannot
// use is kept under a second key, and a newer app's record is never written over.
//
//   node --test settings.test.mjs          (LL_WEB_DIR overrides build/web)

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
const shots = path.join(repo, 'build/web-test/settings');
const KEY = 'littleLessons.settings';
const ASIDE = 'littleLessons.settings.bad';

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH (apt-get install chromium)');
}

let server, origin, browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `${webDir}: no web app (tools/build-web.sh)`);
  fs.mkdirSync(shots, { recursive: true });
  server = createServer(webDir);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: findChromium(), args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// One tab of the app, with what it said on the console.
class Tab {
  static async open(context) {
    const t = new Tab(await context.newPage());
    await t.load();
    return t;
  }
  constructor(page) {
    this.page = page;
    this.warnings = [];
    page.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'warning') this.warnings.push(m.text());
    });
    page.on('pageerror', (e) => this.warnings.push(`page error: ${e.message}`));
  }
  run(fn, arg) { return this.page.evaluate(fn, arg); }
  async waitFor(what, fn, arg, timeout = 15000) {
    const until = Date.now() + timeout;
    for (;;) {
      const value = await this.run(fn, arg).catch(() => null);
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      await this.page.waitForTimeout(40);
    }
  }
  async load() {
    await this.page.goto(`${origin}/?trace`);
    await this.waitFor('the first frame', () => window.__littleLessons && window.__littleLessons.ready);
    await this.page.waitForTimeout(3100);  // the menu's loading overlay is over the gate until then
  }
  settings() { return this.run(() => window.__littleLessons.settings()); }
  stored() { return this.run((k) => JSON.parse(localStorage.getItem(k)), KEY); }
  // A record put in storage while no page of the app runs (a page of the app that goes would
  // otherwise deal with it itself as it leaves), then the app started.
  async startWith(text) {
    await this.page.goto(`${origin}/bundle.json`);
    await this.run(([k, t]) => localStorage.setItem(k, t), [KEY, text]);
    await this.load();
  }
  async tapRole(type) {
    const o = await this.waitFor(`a tappable ${type}`,
      (t) => window.__littleLessons.objects(t).find((x) => x.tappable) || null, type);
    await this.page.mouse.click(o.x, o.y);
  }
  async openParents() {
    const gate = await this.waitFor('the gate', () => window.__littleLessons.objects('ParentGate').find((o) => o.tappable));
    await this.page.mouse.move(gate.x, gate.y);
    await this.page.mouse.down();
    await this.page.waitForTimeout(3400);
    await this.page.mouse.up();
    await this.waitFor('the parents\' page', () => window.__littleLessons.parentsOpen());
    // The gate's question, read as an adult reads it.
    await this.run(() => {
      const words = ['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'];
      const n = words.indexOf(document.getElementById('p-gate-prompt').textContent.split(' ').pop()) + 1;
      [...document.querySelectorAll('.p-choice')].find((e) => e.textContent === String(n)).click();
    });
    await this.waitFor('the page past its question', () => window.__littleLessons.parentsPassed());
  }
  // The voice volume one step down by keyboard, as a parent would.
  async voiceDown() {
    await this.run(() => document.getElementById('p-voice-volume').focus());
    await this.page.keyboard.press('ArrowLeft');
  }
  notice() { return this.run(() => { const n = document.getElementById('p-notice'); return n.hidden ? '' : n.textContent; }); }
}

test('two tabs: a parent\'s changes in one and the child\'s game in the other are all kept', async () => {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  try {
    const child = await Tab.open(context);
    const parent = await Tab.open(context);
    await parent.openParents();
    await parent.run(() => document.getElementById('p-music').click());
    await child.waitFor('the music off in the child\'s tab', () => !window.__littleLessons.settings().music);
    assert.deepEqual((await child.run(() => window.__littleLessons.sound())).gains.music, 0, 'its sound follows');

    // The child answers the game's first question (the parents' page stays open in the other tab).
    await child.tapRole('ABClevel');
    await child.waitFor('the lesson', () => window.__littleLessons.sceneName() === 'ABC Level');
    await child.tapRole('FindItButton');
    const item = await child.waitFor('the first question', () => {
      const ask = window.__littleLessons.trace().find((l) => l.includes('"ev":"ask"'));
      return ask ? JSON.parse(ask).item : null;
    });
    await child.waitFor('the question asked', () => window.__littleLessons.objects('FindItSpeaker').some((o) => o.tappable));
    const target = await child.waitFor(item, (p) => window.__littleLessons.objects('AlphabetButton')
      .find((o) => o.path === p && o.tappable) || null, item);
    await child.page.mouse.click(target.x, target.y);
    await child.waitFor('the right answer', () => window.__littleLessons.trace().some((l) => l.includes('"right":true')));
    const name = item.split('/').pop();
    const box = (await child.settings()).children[0].played['ABC Level'].boxes[name];
    assert.ok(box >= 1, `the item moved up (${box})`);

    // Stored at once, with the parent's change kept; the parent's tab and its open page show it.
    const stored = await child.waitFor('the answer stored', ([k, n]) => {
      const s = JSON.parse(localStorage.getItem(k));
      return s.children[0].played['ABC Level'] && s.children[0].played['ABC Level'].boxes[n] >= 1 ? s : null;
    }, [KEY, name]);
    assert.equal(stored.music, false);
    await parent.waitFor('the answer in the parent\'s tab', ([n, b]) =>
      (window.__littleLessons.settings().children[0].played['ABC Level'] || { boxes: {} }).boxes[n] === b, [name, box]);
    await parent.waitFor('shown on the open page', () => /Letters/.test(document.getElementById('p-played').innerText));

    // A second change by the parent keeps the child's answer, and reaches the child's sound.
    await parent.voiceDown();
    await child.waitFor('the voices softer', () => window.__littleLessons.sound().gains.voice === 0.95);
    const both = await parent.stored();
    assert.equal(both.music, false);
    assert.equal(both.voiceVolume, 0.95);
    assert.equal(both.children[0].played['ABC Level'].boxes[name], box);
    await parent.page.screenshot({ path: path.join(shots, 'two-tabs-parent.png') });

    // A tab that starts afresh reads it all.
    const third = await Tab.open(context);
    const read = await third.settings();
    assert.equal(read.music, false);
    assert.equal(read.voiceVolume, 0.95);
    assert.equal(read.children[0].played['ABC Level'].boxes[name], box);
    for (const t of [child, parent, third]) assert.deepEqual(t.warnings, []);
  } finally {
    await context.close();
  }
});

test('a full storage: the parent is shown that a change is not kept, until there is room', async () => {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  try {
    const tab = await Tab.open(context);
    await tab.openParents();
    // Everything this origin may store is taken, to the last character (keys count too: the last
    // ones are a character long, with nothing in them).
    const fill = () => tab.run(() => {
      let n = Object.keys(localStorage).length;
      for (let size = 1 << 21; size >= 1; size = Math.floor(size / 2)) {
        for (;;) {
          try {
            localStorage.setItem(`filler.${n++}`, 'x'.repeat(size));
          } catch {
            break;
          }
        }
      }
      for (let c = 0x4e00; c < 0x4e00 + 4096; ++c) {
        try {
          localStorage.setItem(String.fromCharCode(c), '');
        } catch {
          break;
        }
      }
    });
    // The record's own length moves a little as the day's play time is written, so a write that
    // happens to be no longer than the last may still fit: filled again, the next change will not.
    let notice = null;
    for (let attempt = 0; attempt < 4 && !notice; ++attempt) {
      await fill();
      await tab.voiceDown();
      notice = await tab.waitFor('the notice', () => {
        const n = document.getElementById('p-notice');
        return n.hidden ? null : n.textContent;
      }, undefined, 8000).catch(() => null);
    }
    assert.ok(notice, 'the notice is shown');
    assert.match(notice, /storage is full/);
    const shown = (await tab.settings()).voiceVolume;
    assert.ok(shown < (await tab.stored()).voiceVolume, 'the page shows what the app uses, the store what it kept');
    await tab.page.screenshot({ path: path.join(shots, 'storage-full.png') });
    assert.ok(tab.warnings.some((w) => /storage is full/.test(w)), tab.warnings.join('\n'));

    // Room again: the next change is kept, and the notice goes.
    await tab.run(() => {
      for (const k of Object.keys(localStorage)) if (!k.startsWith('littleLessons.')) localStorage.removeItem(k);
    });
    await tab.voiceDown();
    await tab.waitFor('the notice gone', () => document.getElementById('p-notice').hidden);
    assert.ok(Math.abs((await tab.stored()).voiceVolume - (shown - 0.05)) < 1e-9, 'the next change is kept');
  } finally {
    await context.close();
  }
});

test('a record the app cannot use is kept under a second key, and the parent told; a newer one is never written over', async () => {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  try {
    const tab = await Tab.open(context);
    const broken = '{"version": 1, "music": false, "music": true, "played": {"ABC Level": {"rounds": 4}}}';
    await tab.startWith(broken);
    assert.equal(await tab.run((k) => localStorage.getItem(k), ASIDE), broken, 'kept to the character');
    assert.deepEqual((await tab.settings()).children[0].played, {}, 'the app starts afresh');
    assert.equal((await tab.stored()).version, 2, 'and stores its own record');
    await tab.openParents();
    assert.match(await tab.notice(), /could not be read; they are kept as "littleLessons\.settings\.bad"/);
    await tab.page.screenshot({ path: path.join(shots, 'kept-aside.png') });

    // A second broken record takes the next key; the first stays.
    await tab.startWith('{"version": 1, "played": {');
    assert.equal(await tab.run((k) => localStorage.getItem(k), ASIDE), broken);
    assert.equal(await tab.run((k) => localStorage.getItem(k), `${ASIDE}.2`), '{"version": 1, "played": {');

    // A newer app's record: what this app knows of it is used; a change is shown as not kept.
    const newer = '{"version": 3, "music": false, "voiceVolume": 0.5, "children": ["Ada"]}';
    await tab.startWith(newer);
    const s = await tab.settings();
    assert.equal(s.music, false);
    assert.equal(s.voiceVolume, 0.5);
    await tab.openParents();
    assert.match(await tab.notice(), /saved by a newer version of Little Lessons/);
    await tab.voiceDown();
    assert.match(await tab.notice(), /A change made here is not kept/);
    await tab.page.waitForTimeout(300);
    assert.equal(await tab.run((k) => localStorage.getItem(k), KEY), newer, 'never written over');
  } finally {
    await context.close();
  }
});
