// The web app's scenarios in every browser engine of Debian: Chromium, Firefox ESR and WebKit
// (see engines.mjs). Each engine gets a fresh browser and the same steps: the menu, a lesson, the
// back key, the parent gate and page, the settings kept across a reload, "stay in the app" and the
// history, and sound where Ogg Vorbis is refused. Screenshots go to build/web-test/ENGINE/.
//
//   xvfb-run -a node --test engines.test.mjs      LL_ENGINES=firefox,webkit to choose

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createServer } from '../serve.mjs';
import { engineProgram, openEngine } from './engines.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../..');
const webDir = path.resolve(process.env.LL_WEB_DIR || path.join(repo, 'build/web'));
const engines = (process.env.LL_ENGINES || 'chromium,firefox,webkit').split(',').filter(Boolean);
const index = JSON.parse(fs.readFileSync(path.join(webDir, 'content/audio/index.json'), 'utf8'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server, origin;
before(async () => {
  server = createServer(webDir);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => server && server.close());

for (const name of engines) {
  const program = engineProgram(name);
  const skip = typeof program === 'string' ? false : `needs ${program.missing}`;
  describe(name, { skip }, () => {
    const shots = path.join(repo, 'build/web-test', name);
    let b;

    async function waitFor(what, fn, arg, timeout = 15000) {
      const until = Date.now() + timeout;
      for (;;) {
        // A page being replaced (a reload) has no context for a moment: that is "not yet".
        const value = await b.run(fn, arg).catch((e) => {
          if (Date.now() > until) throw e;
          return null;
        });
        if (value) return value;
        if (Date.now() > until) throw new Error(`${name}: timed out waiting for ${what}`);
        // WebKit's driver is slow to answer; polling it often only takes time from the page.
        await sleep(name === 'webkit' ? 200 : 40);
      }
    }
    const ll = (fn, arg) => b.run(fn, arg);
    const scene = () => ll(() => window.__littleLessons.sceneName());
    const waitForScene = (s) => waitFor(`scene "${s}"`, (n) => window.__littleLessons.sceneName() === n, s);
    const tappable = (type) => waitFor(`a tappable ${type}`,
      (t) => window.__littleLessons.objects(t).find((o) => o.tappable) || null, type);
    async function tapRole(type) {
      const o = await tappable(type);
      await b.click(o.x, o.y);
      return o;
    }
    let visits = 0;
    async function load(url) {
      // Each visit has an address of its own: WebKit's driver hangs on a load of the address it shows.
      await b.goto(`${url}${url.includes('?') ? '&' : '?'}visit=${++visits}`);
      await waitFor('the first frame', () => window.__littleLessons && window.__littleLessons.ready);
      // The menu's loading overlay stays up for three seconds; the gate is under it until then.
      await sleep(3100);
    }
    // Where an element shows, scrolled into sight first as a person would scroll to it.
    const element = (id) => waitFor(`#${id} shown`, (i) => {
      const e = document.getElementById(i);
      if (!e || e.closest('[hidden]')) return null;
      e.scrollIntoView({ block: 'center' });
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, id);
    const clickElement = async (id) => {
      const at = await element(id);
      await b.click(at.x, at.y);
    };
    const parentsOpen = () => ll(() => window.__littleLessons.parentsOpen());
    async function openParents(shot) {
      const gate = await tappable('ParentGate');
      // (WebKit's driver can hang taking a screenshot while its pointer is down: no ring shot there.)
      await b.hold(gate.x, gate.y, 3400, shot && name !== 'webkit' && (async () => {
        await sleep(1500);
        await b.screenshot(path.join(shots, shot));
      }));
      await waitFor('the parents\' page', () => window.__littleLessons.parentsOpen());
      await answerGate(true);
      await waitFor('the question answered', () => window.__littleLessons.parentsPassed());
    }
    // The gate's question read as an adult reads it: "Tap seven", then the numeral 7 (or another).
    const answerGate = (right) => ll((r) => {
      const words = ['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'];
      const asked = words.indexOf(document.getElementById('p-gate-prompt').textContent.split(' ').pop()) + 1;
      const want = String(r ? asked : asked % 9 + 1);
      const button = [...document.querySelectorAll('.p-choice')].find((e) => e.textContent === want);
      button.focus();
      return want;
    }, right).then(() => b.key('Enter'));
    const record = () => ll(() => {
      const s = window.__littleLessons.settings();
      return s.children[s.current].played;
    });
    const shot = (file) => b.screenshot(path.join(shots, file));
    // A record put in storage (or none) while no page of the app runs: a running one would store
    // its own again as the storage is cleared.
    // What the page left says as it goes (its fetches cut short) and the plain file's own missing
    // icon are no fault of the app's.
    async function storeRecord(text) {
      const said = b.problems.length;
      await b.goto(`${origin}/bundle.json?visit=${++visits}`);
      await ll((t) => (t === null ? localStorage.clear() : localStorage.setItem('littleLessons.settings', t)), text);
      await sleep(300);
      b.problems.length = said;
    }

    before(async () => {
      fs.mkdirSync(shots, { recursive: true });
      b = await openEngine(name, { width: 960, height: 600 });
    });
    // A driver may lose its session in a long run (WebKit's, when its web process goes): the test
    // then runs once more in a new session, and says so. Any other failure fails it.
    const test = (title, ...args) => {
      const fn = args.pop();
      return nodeTest(title, ...args, async (t) => {
        try {
          return await fn(t);
        } catch (e) {
          if (!e || e.name !== 'NoSuchSessionError') throw e;
          console.log(`${name}: the driver lost its session during "${title}": once more in a new one`);
          await Promise.resolve(b && b.close()).catch(() => {});
          b = await openEngine(name, { width: 960, height: 600 });
          return await fn(t);
        }
      });
    };
    after(async () => b && b.close());

    test('the page loads into the menu, silent until the first tap', async () => {
      await load(`${origin}/?trace`);
      assert.equal(await scene(), 'Main Menu');
      assert.equal((await ll(() => window.__littleLessons.sound())).context, 'none');
      await shot('01-menu.png');
    });

    test('a lesson: a close-up, the sing-along started and stopped, the back key to the menu', async () => {
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      await waitFor('the sound unlocked', () => window.__littleLessons.sound().context !== 'none');
      await tapRole('AlphabetButton');
      await tapRole('ZoomOut5050Script');
      await waitFor('the overview', () => window.__littleLessons.objects('PlayButtonScript').some((o) => o.tappable));
      await tapRole('PlayButtonScript');
      await tapRole('StopButtonScript');
      await waitFor('the sing-along over', () => window.__littleLessons.objects('PlayButtonScript').some((o) => o.tappable));
      const trace = await ll(() => window.__littleLessons.trace());
      assert.ok(trace.some((l) => l.includes('"ev":"play"')), 'the close-up played its states');
      await b.key('Escape');
      await waitForScene('Main Menu');
    });

    test('a round of the game at the first level: three items to choose from, every question answered from the trace, kept in what was played', async () => {
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      const count = (f) => ll((x) => window.__littleLessons.trace().filter((l) => l.includes(x)).length, f);
      const asked = await count('"ev":"ask"');
      const right = await count('"right":true');
      await tapRole('FindItButton');
      for (let q = 1; q <= 5; q++) {
        const item = await waitFor(`question ${q}`, (n) => {
          const asks = window.__littleLessons.trace().filter((l) => l.includes('"ev":"ask"'));
          return asks.length >= n ? JSON.parse(asks[n - 1]).item : null;
        }, asked + q);
        await tappable('FindItSpeaker');  // the question has been asked
        const target = await waitFor(item, (p) => window.__littleLessons.objects('AlphabetButton')
          .find((o) => o.path === p && o.tappable) || null, item);
        // At the first level the round offers three letters; the others are faded and take no tap.
        const letters = await ll(() => window.__littleLessons.objects('AlphabetButton'));
        assert.equal(letters.filter((o) => o.tappable).length, 3, `question ${q}: three to choose from`);
        assert.ok(letters.length > 3);
        if (q === 1) {
          const answers = await count('"ev":"answer"');
          const faded = letters.find((o) => !o.tappable);
          await b.click(faded.x, faded.y);
          await sleep(300);
          assert.equal(await count('"ev":"answer"'), answers, 'a faded letter answers nothing');
        }
        await b.click(target.x, target.y);
        await waitFor(`the right answer ${q}`,
          (n) => window.__littleLessons.trace().filter((l) => l.includes('"right":true')).length >= n, right + q);
      }
      await waitFor('the overview after the round', () => {
        const g = window.__littleLessons;
        return g.objects('FindItButton').some((o) => o.tappable) && !g.objects('FindItSpeaker').some((o) => o.tappable);
      });
      await shot('02b-after-a-round.png');
      const asks = (await ll(() => window.__littleLessons.trace())).filter((l) => l.includes('"ev":"ask"'));
      assert.ok(asks.slice(-5).every((l) => JSON.parse(l).choices === 3), 'each question of three');
      const played = (await record())['ABC Level'];
      assert.ok(played && played.rounds >= 1, 'the round is kept');
      await waitFor('the round stored on the device', () => {
        const s = JSON.parse(localStorage.getItem('littleLessons.settings') || '{}');
        const p = s.children[s.current].played;
        return p && p['ABC Level'] && p['ABC Level'].rounds >= 1;
      });
      await b.key('Escape');
      await waitForScene('Main Menu');
    });

    // The questions of a round, answered as the trace asks them: `answer(item, q)` taps what the
    // question needs. Resolves once every question has its right answer.
    async function playRound(button, answer) {
      const count = (f) => ll((x) => window.__littleLessons.trace().filter((l) => l.includes(x)).length, f);
      const asked = await count('"ev":"ask"');
      const right = await count('"right":true');
      await tapRole(button);
      for (let q = 1; q <= 5; q++) {
        const ask = await waitFor(`question ${q}`, (n) => {
          const asks = window.__littleLessons.trace().filter((l) => l.includes('"ev":"ask"'));
          return asks.length >= n ? JSON.parse(asks[n - 1]) : null;
        }, asked + q);
        await answer(ask, q);
        const item = await waitFor(ask.item, (p) => window.__littleLessons.objects('AlphabetButton')
          .find((o) => o.path === p && o.tappable) || null, ask.item);
        await b.click(item.x, item.y);
        await waitFor(`the right answer ${q}`,
          (n) => window.__littleLessons.trace().filter((l) => l.includes('"right":true')).length >= n, right + q);
      }
      return asked;
    }

    test('a round of Match it in the colours: each picture flies in and its colour is found', async () => {
      await tapRole('colors');
      await waitForScene('Colors level');
      const before = await playRound('MatchItButton', async (ask) => {
        assert.equal(ask.round, 'match');
        const cue = ask.item.replace('/Models/', '/Game/Cues/');
        await waitFor(`the picture for ${ask.item}`, (p) => window.__littleLessons.objects('Animator')
          .some((o) => o.path === `${p}/Picture`), cue);
      });
      const asks = (await ll(() => window.__littleLessons.trace())).filter((l) => l.includes('"ev":"ask"'));
      assert.ok(asks.slice(before).every((l) => JSON.parse(l).round === 'match'));
      await waitFor('the round kept as Match it', () => {
        const s = window.__littleLessons.settings();
        const p = s.children[s.current].played['Colors level'];
        return p && p.kinds && p.kinds.match && p.kinds.match.rounds >= 1;
      });
      await shot('02c-after-match-it.png');
      await b.key('Escape');
      await waitForScene('Main Menu');
    });

    test('a round of Count it in the numbers: every object counted once, then how many', async () => {
      await tapRole('Numbers');
      await waitForScene('123 level');
      await playRound('CountItButton', async (ask) => {
        assert.equal(ask.round, 'count');
        const n = Number(ask.item.split('/').pop());
        const group = ask.item.replace('/Models/', '/Game/Groups/') + '/';
        const countsNow = () => ll(() => window.__littleLessons.trace().filter((l) => l.includes('"ev":"count"')));
        const before = (await countsNow()).length;
        for (let k = 1; k <= n; k++) {
          const o = await waitFor(`object ${k} of ${n}`, (g) => window.__littleLessons.objects('Button')
            .find((b) => b.path.startsWith(g) && b.tappable) || null, group);
          await b.click(o.x, o.y);
          await waitFor(`count ${k}`, (c) => {
            const counts = window.__littleLessons.trace().filter((l) => l.includes('"ev":"count"'));
            return counts.length >= c.before + c.k;
          }, { before, k });
          if (k === 1) {
            // A second tap on a lit object counts nothing.
            await b.click(o.x, o.y);
            await sleep(150);
          }
        }
        const counts = (await countsNow()).slice(before);
        assert.deepEqual(counts.map((l) => [JSON.parse(l).item.startsWith(group), JSON.parse(l).n]),
          Array.from({ length: n }, (_, i) => [true, i + 1]), `${n} counted once each, in order`);
      });
      await waitFor('the round kept as Count it', () => {
        const s = window.__littleLessons.settings();
        const p = s.children[s.current].played['123 level'];
        return p && p.kinds && p.kinds.count && p.kinds.count.rounds >= 1;
      });
      await shot('02d-after-count-it.png');
      await b.key('Escape');
      await waitForScene('Main Menu');
    });

    test('Trace it: the letter L traced stroke by stroke with pointer events, the capital then the small letter', async () => {
      // The strokes as the scene has them, in design units.
      const abc = JSON.parse(fs.readFileSync(path.join(repo, 'content/scenes/abc.json'), 'utf8'));
      const find = (o, names) => (names.length ? find(o.children.find((c) => c.name === names[0]), names.slice(1)) : o);
      const board = find(abc.objects[0], ['Level', 'Canvas', 'Trace', 'Board', 'L']);
      const glyphs = board.children.map((g) => g.components.find((c) => c.type === 'TraceGlyph'))
        .filter((c) => c).map((c) => c.strokes);  // beside the glyphs, the item's voice
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      const l = await waitFor('the letter L', () => window.__littleLessons.objects('AlphabetButton')
        .find((o) => o.path.endsWith('/L') && o.tappable) || null);
      await b.click(l.x, l.y);
      await tapRole('TraceItPencil');
      const count = (f) => ll((x) => window.__littleLessons.trace().filter((t) => t.includes(x)).length, f);
      const before = await count('"ev":"stroke"');
      let strokes = 0;
      for (const [g, glyph] of glyphs.entries()) {
        if (g > 0) await sleep(1600);  // the sparkle, then the next glyph
        for (const flat of glyph) {
          const points = [];
          for (let i = 0; i < flat.length; i += 2) points.push(await ll(([x, y]) => window.__littleLessons.toClient(x, y), [flat[i], flat[i + 1]]));
          await b.drag(points);
          strokes += 1;
          await waitFor(`stroke ${strokes} filled`, (n) => window.__littleLessons.trace()
            .filter((t) => t.includes('"ev":"stroke"')).length >= n, before + strokes);
        }
      }
      await waitFor('the letter traced', () => window.__littleLessons.trace()
        .some((t) => t.includes('"ev":"traced"') && t.includes('Models/L')));
      await shot('02c-traced.png');
      await waitFor('the tracing kept', () => {
        const s = window.__littleLessons.settings();
        const p = s.children[s.current].played['ABC Level'];
        return p && p.traced && p.traced.L >= 1;
      });
      await b.key('Escape');
      await waitForScene('Main Menu');
    });

    test('the parent gate opens only after a press held three seconds', async () => {
      // What a child has played, as the lessons' game keeps it: shown on the parents' page.
      await ll(() => localStorage.setItem('littleLessons.settings', JSON.stringify({ version: 1, played: {
        'ABC Level': { rounds: 2, boxes: { A: 3, B: 1, C: 0, D: 2 }, kinds: { match: { rounds: 1, boxes: { A: 1 }, level: 2 } } },
        'Shapes level': { rounds: 1, boxes: { Circle: 1 } } } })));
      await load(`${origin}/?trace`);
      const gate = await tappable('ParentGate');
      await b.hold(gate.x, gate.y, 1200);
      await sleep(300);
      assert.equal(await parentsOpen(), false, 'letting go early does nothing');
      await openParents('02-gate-ring.png');
      const trace = await ll(() => window.__littleLessons.trace());
      assert.equal(trace.filter((l) => l.includes('"ev":"parents"')).length, 1);
      const played = await ll(() => document.getElementById('p-played').innerText);
      // In the lessons' words and the menu's order, not the scenes' names.
      assert.match(played, /Letters\s+"Find it" played 2 times[\s\S]*"Match it" played 1 time, at level 2[\s\S]*Shapes\s+"Find it" played 1 time\./);
      assert.equal(await ll(() => document.querySelector('#p-played [aria-label]').getAttribute('aria-label')),
        '3 of 3 stars: knows it well');
      // An item asked and missed apart from one never asked (a record of the first version knew no
      // questions: its box 0 is not asked yet).
      assert.match(played, /\bE\s+not asked yet/);
      await shot('03-parents-desktop.png');
      await b.resize(390, 760);
      await sleep(300);
      await shot('04-parents-phone.png');
      // Opened on a phone on its side, where the page is taller than the window: at its top.
      await b.key('Escape');
      await waitFor('the lessons again', () => !window.__littleLessons.parentsOpen());
      await b.resize(844, 390);
      await sleep(300);
      await openParents();
      const opened = await ll(() => {
        const page = document.getElementById('parents');
        return { overflows: page.scrollHeight > page.clientHeight, scrollTop: page.scrollTop,
          titleTop: document.getElementById('p-title').getBoundingClientRect().top };
      });
      assert.ok(opened.overflows, 'the page is taller than the window');
      assert.equal(opened.scrollTop, 0, 'the page opens at its top');
      assert.ok(opened.titleTop >= 0, 'its title in sight');
      await shot('05-parents-phone-landscape.png');
      await b.resize(960, 600);
    });

    test('the parents\' page: labelled native controls by keyboard, applied to the sound and kept', async () => {
      const labels = await ll(() => [...document.querySelectorAll('#parents .p-controls input')].map((i) =>
        (i.labels && i.labels[0] ? i.labels[0].textContent : '')));
      assert.deepEqual(labels, ['Music', 'Music volume', 'Voice volume', 'Stay in the app', 'Reduce motion']);
      // Each lesson's level in its game, labelled by the lesson's name, left to adapt until a parent fixes it.
      const levels = await ll(() => [...document.querySelectorAll('#p-levels select')].map((e) =>
        ({ label: e.labels && e.labels[0] ? e.labels[0].textContent : '', value: e.value })));
      assert.deepEqual(levels.map((l) => l.label), ['Letters', 'Numbers 1 to 10', 'Shapes', 'Colours']);
      assert.ok(levels.every((l) => l.value === 'adapt'));
      await ll(() => {
        const e = document.getElementById('p-level-2');
        e.value = '2';
        e.dispatchEvent(new Event('change'));
      });
      const fixed = await waitFor('the level fixed', () => {
        const s = window.__littleLessons.settings();
        const l = s.children[s.current].played['Shapes level'];
        return l && l.levelFixed ? l : null;
      });
      assert.equal(fixed.level, 2);
      assert.equal(await ll(() => document.getElementById('p-level-2').value), '2');
      assert.ok(await ll(() => document.getElementById('parents').contains(document.activeElement)), 'the page takes the focus');
      // The voice volume down by keyboard, the music off by a click on its label.
      await ll(() => document.getElementById('p-voice-volume').focus());
      for (let i = 0; i < 4; ++i) await b.key('ArrowLeft');
      await ll(() => document.querySelector('label[for=p-music]').click());
      const s = await waitFor('the settings changed', () => {
        const v = window.__littleLessons.settings();
        return v.voiceVolume < 1 && !v.music ? v : null;
      });
      assert.equal(s.voiceVolume, 0.8);
      const sound = await ll(() => window.__littleLessons.sound());
      assert.deepEqual(sound.gains, { music: 0, voice: 0.8 }, 'the mixer\'s gains follow');
      assert.equal(JSON.parse(await ll(() => localStorage.getItem('littleLessons.settings'))).voiceVolume, 0.8);
      await clickElement('p-back');
      await waitFor('the lessons again', () => !window.__littleLessons.parentsOpen());
      await load(`${origin}/?trace`);
      const kept = await ll(() => window.__littleLessons.settings());
      assert.equal(kept.music, false);
      assert.equal(kept.voiceVolume, 0.8);
    });

    test('stay in the app: the back key and the browser\'s back stay in the menu', async () => {
      await openParents();
      await ll(() => document.getElementById('p-stay').click());
      await ll(() => document.getElementById('p-music').click());
      await b.key('Escape');  // on the parents' page the back key closes it, and only that
      await waitFor('the lessons again', () => !window.__littleLessons.parentsOpen());
      assert.equal((await ll(() => window.__littleLessons.settings())).stayInApp, true);
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      await b.back();
      await waitForScene('Main Menu');
      for (let i = 0; i < 3; ++i) {
        await b.back();
        await b.key('Escape');
      }
      await sleep(500);
      assert.equal(await ll(() => location.origin), origin, 'still on the page');
      assert.equal(await scene(), 'Main Menu');
      assert.equal(await ll(() => document.getElementById('end').hidden), true, 'the app did not end');
    });

    test('without it, a second back from a lesson shows the app\'s own end screen', async () => {
      await openParents();
      await ll(() => document.getElementById('p-stay').click());
      await clickElement('p-back');
      await waitFor('the lessons again', () => !window.__littleLessons.parentsOpen());
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      await b.back();
      await waitForScene('Main Menu');
      await b.back();
      await waitFor('the end screen', () => !document.getElementById('end').hidden);
      assert.equal(await ll(() => location.origin), origin, 'the browser stayed on the page');
      await shot('05-end.png');
      if (name === 'webkit') {
        // WebKit's driver hangs on a reload that its own input started: the press is the page's.
        await ll(() => setTimeout(() => document.getElementById('again').click(), 50));
      } else {
        await clickElement('again');
      }
      await sleep(500);
      await waitFor('the first frame', () => window.__littleLessons && window.__littleLessons.ready);
      assert.equal(await scene(), 'Main Menu');
    });

    test('by default no back gesture leaves the page: the first record stays in the app', async () => {
      await storeRecord(null);
      await load(`${origin}/?trace`);
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      for (let i = 0; i < 5; ++i) await b.back();
      for (let i = 0; i < 3; ++i) await b.key('Escape');
      await sleep(500);
      assert.equal(await ll(() => location.origin), origin, 'still on the page');
      assert.equal(await scene(), 'Main Menu');
      assert.equal(await ll(() => document.getElementById('end').hidden), true, 'the app did not end');
      assert.equal((await ll(() => window.__littleLessons.settings())).stayInApp, true);
    });

    test('the stage\'s controls are listed by name for assistive technology, and a key presses them', async () => {
      await load(`${origin}/?trace`);
      const names = await waitFor('the menu\'s controls', () => {
        const n = window.__littleLessons.controls();
        return n.length >= 5 ? n : null;
      });
      assert.deepEqual(names, ['Letters', 'Numbers 1 to 10', 'Shapes', 'Colours', 'Parents']);
      // What a screen reader finds: buttons with those names, the canvas itself hidden from it.
      const tree = await ll(() => ({
        buttons: [...document.querySelectorAll('#stage-controls button')].map((e) => e.getAttribute('aria-label')),
        canvasHidden: document.getElementById('stage').getAttribute('aria-hidden'),
      }));
      assert.deepEqual(tree.buttons, names);
      assert.equal(tree.canvasHidden, 'true');
      await ll(() => [...document.querySelectorAll('#stage-controls button')][0].focus());
      await b.key('Enter');
      await waitForScene('ABC Level');
      const lesson = await waitFor('the lesson\'s controls', () => {
        const n = window.__littleLessons.controls();
        return n.includes('Back to the menu') ? n : null;
      });
      for (const name of ['Back to the menu', 'Play the song', 'A', 'Z']) assert.ok(lesson.includes(name), name);
    });

    test('the gate by keyboard: a question that changes, three wrong answers lock it, over a reload too', async () => {
      await ll(() => localStorage.removeItem('littleLessons.gateLock'));
      await load(`${origin}/?trace`);
      await ll(() => document.getElementById('parents-open').focus());
      await b.key('Enter');
      await waitFor('the question', () => window.__littleLessons.parentsOpen());
      assert.equal(await ll(() => window.__littleLessons.parentsPassed()), false, 'the question first');
      const asked = [];
      for (let i = 0; i < 2; ++i) {
        asked.push(await ll(() => ({ prompt: document.getElementById('p-gate-prompt').textContent,
          order: [...document.querySelectorAll('.p-choice')].map((e) => e.textContent).join('') })));
        await answerGate(false);
      }
      assert.notDeepEqual(asked[0], asked[1], 'a new question after a wrong answer');
      assert.match(asked[0].prompt, /^Tap (one|two|three|four|five|six|seven|eight|nine)$/);
      // Focus stays in the dialog, whichever way Tab goes.
      for (let i = 0; i < 12; ++i) {
        await b.key('Tab');
        assert.ok(await ll(() => document.getElementById('parents').contains(document.activeElement)), `tab ${i}`);
      }
      await answerGate(false);
      await waitFor('the gate shut', () => !window.__littleLessons.parentsOpen());
      await load(`${origin}/?trace`);
      await ll(() => document.getElementById('parents-open').focus());
      await b.key('Enter');
      await waitFor('the lock-out', () => window.__littleLessons.parentsOpen());
      const locked = await ll(() => ({ prompt: document.getElementById('p-gate-prompt').textContent,
        choices: document.querySelectorAll('.p-choice').length }));
      assert.deepEqual(locked, { prompt: 'Locked for a minute', choices: 0 });
      await b.key('Escape');
      await waitFor('the lessons again', () => !window.__littleLessons.parentsOpen());
      await ll(() => localStorage.removeItem('littleLessons.gateLock'));
    });

    test('on the parents\' page Space toggles a checkbox after Tab; reduced motion is kept', async () => {
      await load(`${origin}/?trace`);
      await openParents();
      await ll(() => document.getElementById('p-stay').focus());
      await b.key('Tab');
      assert.equal(await ll(() => document.activeElement.id), 'p-calm');
      const before = await ll(() => document.getElementById('p-calm').checked);
      await b.key('Space');
      await waitFor('the switch toggled', (was) => document.getElementById('p-calm').checked !== was, before);
      assert.equal((await ll(() => window.__littleLessons.settings())).reducedMotion, !before);
      assert.equal(await ll(() => window.__littleLessons.reducedMotion()), !before);
      await b.key('Space');
      await waitFor('and back', (was) => document.getElementById('p-calm').checked === was, before);
      await b.key('Escape');
    });

    test('with two children the app asks who is playing; at the day\'s time a resting screen stays', async () => {
      const d = new Date();
      const today = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
      await storeRecord(JSON.stringify({ version: 2, stayInApp: true, breakMinutes: 10,
        children: [{ name: 'Ada', animal: 'fox', day: today, seconds: 30 }, { name: 'Bo', animal: 'lion', day: today, seconds: 600 }] }));
      await load(`${origin}/?trace`);
      await waitFor('who is playing', () => window.__littleLessons.askingWho());
      const who = await ll(() => [...document.querySelectorAll('#who-children button')].map((e) => e.getAttribute('aria-label')));
      assert.deepEqual(who, ['Ada', 'Bo']);
      await shot('06-who.png');
      await ll(() => document.querySelectorAll('#who-children button')[1].click());
      await waitFor('the rest', () => window.__littleLessons.resting());
      assert.equal((await ll(() => window.__littleLessons.settings())).current, 1);
      await shot('07-rest.png');
      await load(`${origin}/?trace`);
      await waitFor('the rest after a reload', () => window.__littleLessons.resting());
      assert.equal(await ll(() => window.__littleLessons.askingWho()), false, 'resting, nobody is asked');
      await storeRecord(null);
    });

    test('where Ogg Vorbis is refused, the page decodes every clip itself, to the sample', async () => {
      await load(`${origin}/?refuse-ogg&trace`);
      await tapRole('Shapes');
      await waitForScene('Shapes level');
      const files = await waitFor('the scene\'s clips decoded', () => {
        const s = window.__littleLessons.sound();
        return s.oggRefused && s.fallback.clips >= 21 ? s.fallback : null;
      }, undefined, 30000);
      const wrong = Object.entries(files.frames).filter(([f, n]) => !index[f] || index[f].frames !== n);
      assert.deepEqual(wrong, [], 'decoded lengths are those of the audio index');
      assert.ok(Object.keys(files.frames).some((f) => f.startsWith('audio/shapes/')));
      await tapRole('AlphabetButton');
      await waitFor('a voice over the music', () => window.__littleLessons.sound().voices >= 2);
      console.log(`${name}: ${files.clips} clips decoded by the page in ${files.ms.toFixed(0)} ms of worker time`);
    });

    test('a first visit fetches each file once, and once its downloads end the app plays offline', async (t) => {
      // An origin of its own, so that this is a first visit; the server's answers with a body
      // (revalidations carry none) counted by path.
      const own = createServer(webDir);
      const bodies = new Map();
      own.on('request', (req, res) => res.on('finish', () => {
        const at = new URL(req.url, 'http://host').pathname;
        if (res.statusCode === 200 || res.statusCode === 206) bodies.set(at, (bodies.get(at) || 0) + 1);
      }));
      await new Promise((resolve) => own.listen(0, '127.0.0.1', resolve));
      const at = `http://127.0.0.1:${own.address().port}/`;
      try {
        await b.goto(`${at}?first`);
        await waitFor('the first frame', () => window.__littleLessons && window.__littleLessons.ready);
        const state = await waitFor('the offline copy', () => {
          const s = window.__littleLessons.offline();
          return s === 'waiting' || s === 'filling' ? null : s;
        }, undefined, 60000);
        if (state === 'none') {
          t.skip(`${name}: no service worker here`);
          return;
        }
        assert.equal(state, 'ready');
        await sleep(500);  // a late second fetch would show now
        const twice = [...bodies].filter(([, n]) => n > 1);
        if (name === 'webkit') {
          // WebKit's automation session keeps no HTTP cache its service worker (or its painter
          // worker) can read: what was fetched before the service worker ran crosses again there.
          console.log(`webkit: fetched more than once: ${twice.map(([f, n]) => `${f} ${n}`).join(', ')}`);
        } else {
          assert.deepEqual(twice, [], 'no file crossed twice');
        }
        const sounds = [...bodies.keys()].filter((f) => f.startsWith('/content/audio/') && f.endsWith('.ogg'));
        assert.equal(sounds.length, Object.keys(index).length, 'every sound is fetched');
        assert.deepEqual([...bodies.keys()].filter((f) => f.includes('vorbis')), [],
          'the Ogg Vorbis fallback is fetched only by a browser that refuses Ogg');
      } finally {
        await new Promise((resolve) => {
          own.close(resolve);
          own.closeAllConnections();
        });
      }
      // The server gone: the offline copy alone opens a lesson and plays its sounds.
      await b.goto(`${at}?offline`);
      await waitFor('the first frame offline', () => window.__littleLessons && window.__littleLessons.ready);
      await sleep(3100);  // the menu's loading overlay
      await tapRole('ABClevel');
      await waitForScene('ABC Level');
      await tapRole('AlphabetButton');
      await waitFor('a voice over the music', () => window.__littleLessons.sound().voices >= 2);
      assert.deepEqual((await ll(() => window.__littleLessons.sound())).failed, {}, 'every clip there');
    });

    test('nothing went wrong on the way', () => {
      assert.deepEqual(b.problems.filter((p) => !/ServiceWorker|service worker/i.test(p)), []);
    });
  });
}
