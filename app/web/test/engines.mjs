// One small driver over three browser engines, all from Debian packages: Chromium and Firefox ESR
// through puppeteer-core (Firefox over WebDriver BiDi), WebKit through its WebDriver
// (WebKitWebDriver driving MiniBrowser, which needs a display: run under xvfb-run). The scenarios
// of engines.test.mjs use only what all three can do: a mouse, keys, the history, scripts in the
// page and screenshots.

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import puppeteer from 'puppeteer-core';
import { Builder, Key } from 'selenium-webdriver';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function which(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  return null;
}

const MINIBROWSER = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser']
  .find((f) => fs.existsSync(f));

// Where each engine's program is, or why it cannot run here.
export function engineProgram(name) {
  if (name === 'chromium') return which(['chromium', 'chromium-browser']) || { missing: 'chromium' };
  if (name === 'firefox') return which(['firefox-esr', 'firefox']) || { missing: 'firefox-esr' };
  if (name === 'webkit') {
    const driver = which(['WebKitWebDriver']);
    if (!driver || !MINIBROWSER) return { missing: 'webkit2gtk-driver' };
    if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) return { missing: 'a display (run under xvfb-run)' };
    return driver;
  }
  return { missing: `an engine called ${name}` };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const KEYS = { Escape: Key.ESCAPE, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT, Tab: Key.TAB, Space: Key.SPACE,
  Enter: Key.ENTER };

export async function openEngine(name, { width, height }) {
  const program = engineProgram(name);
  if (typeof program !== 'string') throw new Error(`${name} cannot run here: needs ${program.missing}`);
  if (name === 'webkit') return openWebKit(program, { width, height });

  const options = { executablePath: program, headless: true, defaultViewport: { width, height } };
  if (name === 'firefox') {
    options.browser = 'firefox';
    // The sound may start after a gesture, as everywhere; no media is blocked otherwise.
    options.extraPrefsFirefox = { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 };
  } else {
    options.args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run',
      '--autoplay-policy=user-gesture-required'];
    if (process.getuid && process.getuid() === 0) options.args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch(options);
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message || e}`));
  return {
    name,
    problems,
    goto: (url) => page.goto(url),
    run: (fn, ...args) => page.evaluate(fn, ...args),
    click: (x, y) => page.mouse.click(x, y),
    async hold(x, y, ms, during) {
      await page.mouse.move(x, y);
      await page.mouse.down();
      if (during) await during();
      await sleep(ms);
      await page.mouse.up();
    },
    // A finger (the mouse) put down at the first point, moved through the others in small steps,
    // lifted at the last: pointer events all the way.
    async drag(points) {
      await page.mouse.move(points[0][0], points[0][1]);
      await page.mouse.down();
      for (const [x, y] of points.slice(1)) await page.mouse.move(x, y, { steps: 3 });
      await page.mouse.up();
    },
    key: (k) => page.keyboard.press(k === 'Space' ? ' ' : k),
    // Same-document history: the promise of a navigation may never come, so it is not awaited long.
    back: () => Promise.race([page.goBack().catch(() => null), sleep(1500)]),
    screenshot: (file) => page.screenshot({ path: file }),
    resize: (w, h) => page.setViewport({ width: w, height: h }),
    close: () => browser.close(),
  };
}

async function openWebKit(driverProgram, { width, height }) {
  const port = await freePort();
  // WebKitGTK's GPU canvas, drawn from a worker, crashes its web process now and then under a virtual
  // display (an assertion in that worker's thread or in the compositor's): Skia's CPU rendering
  // paints the same pixels without it.
  const env = { ...process.env, WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' };
  const service = spawn(driverProgram, [`--port=${port}`], { env, stdio: process.env.LL_WEBKIT_LOG ? 'inherit' : 'ignore' });
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; ; ++i) {
    try {
      await fetch(`${url}/status`);
      break;
    } catch {
      if (i > 100) throw new Error('WebKitWebDriver did not start');
      await sleep(50);
    }
  }
  const driver = await new Builder().usingServer(url).withCapabilities({
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: MINIBROWSER,
      args: ['--automation', '--enable-2d-canvas-acceleration=false', '--enable-accelerated-2d-canvas=false'] },
  }).build();
  const resize = async (w, h) => {
    // The window's outer size: the page gets what the window's frame leaves.
    await driver.manage().window().setRect({ width: w, height: h });
  };
  // A busy machine can take long over a page or a script: a step waits rather than fails.
  await driver.manage().setTimeouts({ script: 60000, pageLoad: 120000 });
  await resize(width, height);
  const pointer = () => driver.actions({ async: true });
  return {
    name: 'webkit',
    problems: [],  // WebDriver classic has no console: faults show as failed checks instead
    goto: (u) => driver.get(u),
    // The result comes back as JSON text: the driver's own conversion of values is strict (undefined
    // in an object, a typed array or a node fails it) and its error says nothing of the value.
    async run(fn, ...args) {
      const text = await driver.executeScript(
        `const v = (${fn}).apply(null, arguments); return v === undefined ? 'null' : JSON.stringify(v);`, ...args);
      return JSON.parse(text);
    },
    click: (x, y) => pointer().move({ x: Math.round(x), y: Math.round(y), origin: 'viewport' }).press().release().perform(),
    async hold(x, y, ms, during) {
      await pointer().move({ x: Math.round(x), y: Math.round(y), origin: 'viewport' }).press().perform();
      if (during) await during();
      await sleep(ms);
      await pointer().release().perform();
    },
    async drag(points) {
      let chain = pointer().move({ x: Math.round(points[0][0]), y: Math.round(points[0][1]), origin: 'viewport' }).press();
      for (const [x, y] of points.slice(1))
        chain = chain.move({ x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 16 });
      await chain.release().perform();
    },
    key: (k) => pointer().keyDown(KEYS[k] || k).keyUp(KEYS[k] || k).perform(),
    back: () => driver.navigate().back(),
    async screenshot(file) {
      fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
    },
    resize,
    async close() {
      try {
        await driver.quit();
      } finally {
        service.kill();
      }
    },
  };
}
