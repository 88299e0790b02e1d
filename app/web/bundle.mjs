// Assembles the web app: the page (shell/), the core (core.js, core.wasm), the icons and the
// run-time content, plus bundle.json (the scene table and the asset lists the page needs) and the
// service worker with the list of every file and its hash. Writes into OUT.tmp and swaps it in
// whole, so a failed build never leaves half an app.
//
//   node bundle.mjs --core DIR --content DIR --out DIR [--start SCENE]   (default "Main Menu")

import { createHash } from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1]]);
  return pairs;
}, []));
for (const need of ['core', 'content', 'out'])
  if (!args[need]) fail(`usage: node bundle.mjs --core DIR --content DIR --out DIR (missing --${need})`);

const START_SCENE = args.start || 'Main Menu';
const FONT_FAMILY = 'LittleLessons';
// What the page uses at run time; everything else in the content folder (pipeline sources,
// notes) stays out of the bundle.
const RUNTIME = new Set(['.json', '.ogg', '.oga', '.opus', '.mp3', '.wav', '.flac', '.png', '.jpg', '.jpeg', '.webp',
  '.svg', '.woff2', '.woff', '.ttf', '.otf']);
const FONTS = { '.woff2': 'woff2', '.woff': 'woff', '.ttf': 'truetype', '.otf': 'opentype' };

function fail(message) {
  console.error(`bundle: ${message}`);
  process.exit(1);
}

// Every file under `dir`, relative to `base` with '/' separators, sorted. A link is followed where
// its real path stays inside `within` (as `check` and the loader follow it) and refused where it
// leads out.
function walk(dir, base = dir, within = null, seen = new Set()) {
  if (!fs.existsSync(dir)) return [];
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const full = path.join(dir, e.name);
    const rel = path.relative(base, full).split(path.sep).join('/');
    let isDir = e.isDirectory();
    let isFile = e.isFile();
    if (e.isSymbolicLink()) {
      let real;
      try {
        real = fs.realpathSync(full);
      } catch {
        fail(`${rel}: a link that leads nowhere`);
      }
      if (!within || !(real + path.sep).startsWith(within + path.sep)) fail(`${rel}: a link that leads outside the content folder`);
      const stat = fs.statSync(real);
      isDir = stat.isDirectory();
      isFile = stat.isFile();
    }
    if (isDir) {
      const real = fs.realpathSync(full);
      if (seen.has(real)) continue;  // a link back up: each folder once
      out.push(...walk(full, base, within, new Set([...seen, real])));
    } else if (isFile) {
      out.push(rel);
    }
  }
  return out;
}

// Parses a JSON file of the content as the core does: no comments (JSON.parse has none) and no key
// given twice in one object, which JSON.parse would take silently, the last one winning.
function strictJson(file, text) {
  const value = JSON.parse(text);
  const stack = [];  // of { keys: Set } for objects, null for arrays
  let expectKey = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === '"') {
      let j = i + 1;
      while (text[j] !== '"') j += text[j] === '\\' ? 2 : 1;
      const top = stack[stack.length - 1];
      if (top && expectKey) {
        const key = JSON.parse(text.slice(i, j + 1));
        if (top.keys.has(key)) throw new Error(`the key ${JSON.stringify(key)} is given twice`);
        top.keys.add(key);
        expectKey = false;
      }
      i = j;
    } else if (c === '{') {
      stack.push({ keys: new Set() });
      expectKey = true;
    } else if (c === '[') {
      stack.push(null);
    } else if (c === '}' || c === ']') {
      stack.pop();
    } else if (c === ',') {
      expectKey = !!stack[stack.length - 1];
    }
  }
  return value;
}

function copy(from, to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(from, to);
}

const out = path.resolve(args.out);
const tmp = `${out}.tmp`;
const content = path.resolve(args.content);
fs.rmSync(tmp, { recursive: true, force: true });
fs.mkdirSync(tmp, { recursive: true });

// The page, the core and the icons.
for (const f of walk(path.join(here, 'shell'))) copy(path.join(here, 'shell', f), path.join(tmp, f));
for (const f of ['core.js', 'core.wasm', 'vorbis.wasm']) {
  const from = path.join(args.core, f);
  if (!fs.existsSync(from)) fail(`${from}: missing (build the core first)`);
  copy(from, path.join(tmp, f));
}
for (const f of walk(path.join(here, 'icons'))) copy(path.join(here, 'icons', f), path.join(tmp, 'icons', f));

// The content.
// The licences travel with the files they cover.
const LICENCE = /^(LICENSES?|LICENCES?|OFL|COPYING)(\.[a-z]+)?$/i;
const contentFiles = walk(content, content, fs.realpathSync(content)).filter((f) => RUNTIME.has(path.extname(f).toLowerCase()) ||
  LICENCE.test(path.basename(f)));
// Fonts: a web font made for the page (fonts/web/, by tools/make-web-font.sh) stands in for the
// full fonts, which then stay out of the bundle.
const isFont = (f) => f.startsWith('fonts/') && FONTS[path.extname(f).toLowerCase()];
const webFonts = contentFiles.filter((f) => isFont(f) && f.startsWith('fonts/web/'));
const fonts = webFonts.length ? webFonts : contentFiles.filter(isFont);
const shipped = contentFiles.filter((f) => !isFont(f) || fonts.includes(f));
for (const f of shipped) copy(path.join(content, f), path.join(tmp, 'content', f));

const scenes = {};
for (const f of contentFiles.filter((f) => f.startsWith('scenes/') && f.endsWith('.json'))) {
  let name;
  try {
    name = strictJson(f, fs.readFileSync(path.join(content, f), 'utf8')).scene;
  } catch (e) {
    fail(`${f}: not a JSON file: ${e.message}`);
  }
  if (typeof name !== 'string' || !name) fail(`${f}: /scene: the scene's name is missing`);
  if (scenes[name]) fail(`${f}: /scene: the scene name '${name}' is taken by ${scenes[name]}`);
  scenes[name] = f;
}
if (!scenes[START_SCENE]) fail(`${content}: no scene named '${START_SCENE}' in scenes/`);
// The items of a lesson's scene (its objects with a ModelItem), in the scene's order: the parents'
// page shows each, asked or not yet.
function itemsOf(scene) {
  const file = scenes[scene];
  if (!file) return [];
  const found = [];
  const visit = (o) => {
    if (!o || typeof o !== 'object') return;
    if (Array.isArray(o.components) && o.components.some((c) => c && c.type === 'ModelItem') && typeof o.name === 'string')
      found.push(o.name);
    if (Array.isArray(o.children)) o.children.forEach(visit);
  };
  (strictJson(file, fs.readFileSync(path.join(content, file), 'utf8')).objects || []).forEach(visit);
  return found;
}
// The lessons as a parent reads them (lessons.json: each lesson's scene and name, in the menu's order).
let lessons = [];
if (fs.existsSync(path.join(content, 'lessons.json'))) {
  let table;
  try {
    table = strictJson('lessons.json', fs.readFileSync(path.join(content, 'lessons.json'), 'utf8'));
  } catch (e) {
    fail(`lessons.json: not a JSON file: ${e.message}`);
  }
  if (!Array.isArray(table?.lessons)) fail('lessons.json: /lessons: the table lists the lessons');
  lessons = table.lessons.map((l, i) => {
    if (typeof l?.scene !== 'string' || typeof l?.name !== 'string') fail(`lessons.json: /lessons/${i}: a lesson has a scene and a name`);
    return { scene: l.scene, name: l.name, items: itemsOf(l.scene) };
  });
}
let audioIndex = {};
if (contentFiles.includes('audio/index.json')) {
  try {
    audioIndex = strictJson('audio/index.json', fs.readFileSync(path.join(content, 'audio/index.json'), 'utf8'));
  } catch (e) {
    fail(`audio/index.json: not a JSON file: ${e.message}`);
  }
} else if (contentFiles.some((f) => f.startsWith('audio/'))) {
  fail(`${content}/audio/index.json: missing (run audio-index)`);
} else {
  fs.mkdirSync(path.join(tmp, 'content/audio'), { recursive: true });
  fs.writeFileSync(path.join(tmp, 'content/audio/index.json'), '{}\n');
  contentFiles.push('audio/index.json');
  shipped.push('audio/index.json');
}

// The start's requests at once, not one after the other: the page's module graph, the core, and the
// texts the first frame needs, named by links in the page. (Only what the page itself fetches: a
// file the painter worker fetches would cross the network twice.)
function moduleGraph(file, seen = new Set()) {
  for (const [, dep] of fs.readFileSync(path.join(tmp, file), 'utf8').matchAll(/^import [^'"]*['"]\.\/([\w.-]+\.js)['"]/gm))
    if (!seen.has(dep)) {
      seen.add(dep);
      if (dep !== 'core.js') moduleGraph(dep, seen);
    }
  return seen;
}
const fetched = ['core.wasm', 'bundle.json', 'content/audio/index.json', `content/${scenes[START_SCENE]}`];
const preloads = [...[...moduleGraph('app.js')].map((f) => `<link rel="modulepreload" href="${f}">`),
  ...fetched.map((f) => `<link rel="preload" href="${f}" as="fetch" crossorigin>`)];
const page = fs.readFileSync(path.join(tmp, 'index.html'), 'utf8');
if (!page.includes('<!-- @PRELOAD@ -->')) fail('shell/index.html: no <!-- @PRELOAD@ --> for the start\'s links');
fs.writeFileSync(path.join(tmp, 'index.html'), page.replace('<!-- @PRELOAD@ -->', preloads.join('\n')));

if (fonts.length) {
  const face = (family, f) => `@font-face {\n  font-family: "${family}";\n  src: url("content/${f}") format("${
    FONTS[path.extname(f).toLowerCase()]}");\n  font-display: block;\n}\n`;
  const rules = [face(FONT_FAMILY, fonts[0])];
  fs.appendFileSync(path.join(tmp, 'style.css'), `\n/* The app's font, from content/fonts. */\n${rules.join('')}`);
}

const bundle = {
  start: START_SCENE,
  scenes,
  lessons,
  // Every content file the scenes may name (the core checks that they exist), shipped or not.
  assets: contentFiles,
  audio: Object.keys(audioIndex),
  font: fonts[0] || null,
  sampleRate: Math.max(0, ...Object.values(audioIndex).map((e) => e.sampleRate || 0)) || null,
  pictures: shipped.filter((f) => f.startsWith('pictures/') && f.endsWith('.png')),
};
fs.writeFileSync(path.join(tmp, 'bundle.json'), `${JSON.stringify(bundle, null, 1)}\n`);

// The Vorbis fallback (its module, worker and glue) runs only where a browser refuses Ogg Vorbis: the
// service worker keeps it only for a browser that needs it.
const FALLBACK = ['vorbis.wasm', 'vorbis-worker.js', 'vorbis.js'];

// The page's scripts and the core's glue minified (Debian's terser, through
// NODE_PATH=/usr/share/nodejs as emscripten needs it too): a first visit fetches every one of them.
// The service worker is left as it is: its list of files is written into it below.
let minify;
try {
  ({ minify } = createRequire(import.meta.url)('terser'));
} catch (e) {
  fail(`terser: ${e.message.split('\n')[0]} (apt-get install node-terser; NODE_PATH=/usr/share/nodejs)`);
}
for (const f of walk(tmp).filter((f) => f.endsWith('.js') && f !== 'sw.js')) {
  const file = path.join(tmp, f);
  let result;
  try {
    result = await minify(fs.readFileSync(file, 'utf8'), { module: true, ecma: 2020, compress: { passes: 2 } });
  } catch (e) {
    fail(`${f}: cannot be minified: ${e.message}${e.line ? ` (line ${e.line})` : ''}`);
  }
  fs.writeFileSync(file, result.code);
}

// The service worker's list: every file with its hash, and the version made from them all and from
// the worker's own code (an update of the worker alone is a new version too).
const files = walk(tmp).filter((f) => f !== 'sw.js');
const digest = (data) => createHash('sha256').update(data).digest();
const assets = files.map((f) => [f, `sha256-${digest(fs.readFileSync(path.join(tmp, f))).toString('base64')}`]);
assets.unshift(['./', assets.find(([f]) => f === 'index.html')[1]]);
const worker = fs.readFileSync(path.join(tmp, 'sw.js'), 'utf8');
const version = digest(JSON.stringify(assets) + worker).toString('hex').slice(0, 16);
const sw = worker
  .replace('@VERSION@', version)
  .replace('@ASSETS@', JSON.stringify(assets, null, 1))
  .replace('@OPTIONAL@', JSON.stringify(FALLBACK));
fs.writeFileSync(path.join(tmp, 'sw.js'), sw);

fs.rmSync(out, { recursive: true, force: true });
fs.renameSync(tmp, out);

// What a first visit costs, as a server that compresses text sends it.
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(out, f)), { level: 9 }).length;
const compressible = (f) => /\.(html|js|mjs|css|json|wasm|svg|webmanifest|txt|md)$/.test(f);
const sent = (f) => (compressible(f) ? gz(f) : fs.statSync(path.join(out, f)).size);
const code = ['core.wasm', 'core.js',
  ...walk(out).filter((f) => f.endsWith('.js') && f !== 'core.js' && !FALLBACK.includes(f))];
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const all = walk(out);
console.log(`web app ${version} in ${out}: ${all.length} files`);
console.log(`  code (wasm + JavaScript), gzipped: ${kb(code.reduce((s, f) => s + gz(f), 0))}` +
  ` (core.wasm ${kb(gz('core.wasm'))}, core.js ${kb(gz('core.js'))})`);
console.log(`  the Ogg Vorbis fallback, gzipped, loaded only where a browser cannot decode Ogg: ${
  kb(FALLBACK.reduce((s, f) => s + gz(f), 0))} (vorbis.wasm ${kb(gz('vorbis.wasm'))})`);
console.log(`  first visit (everything, text gzipped): ${kb(all.reduce((s, f) => s + sent(f), 0))}`);
