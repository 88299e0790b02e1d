// The page's own Vorbis decoder (build/web/vorbis.wasm) against the audio index: every clip of the
// content decodes to exactly the frames, rate and channels the index gives. Prints the decode time
// of each lesson's clips.
//   node vorbis-lengths.mjs          (LL_WEB_DIR overrides build/web)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { loadVorbis } from '../shell/vorbis.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../..');
const webDir = path.resolve(process.env.LL_WEB_DIR || path.join(repo, 'build/web'));

test('every clip decodes to the length of the audio index, to the sample', async () => {
  const vorbis = await loadVorbis(fs.readFileSync(path.join(webDir, 'vorbis.wasm')));
  const index = JSON.parse(fs.readFileSync(path.join(webDir, 'content/audio/index.json'), 'utf8'));
  const perFolder = {};
  const wrong = [];
  for (const [file, want] of Object.entries(index)) {
    if (!file.endsWith('.ogg')) continue;
    const bytes = fs.readFileSync(path.join(webDir, 'content', file));
    const started = performance.now();
    const d = vorbis.decode(bytes);
    const ms = performance.now() - started;
    const folder = path.dirname(file);
    const f = perFolder[folder] || (perFolder[folder] = { clips: 0, ms: 0, seconds: 0 });
    f.clips += 1;
    f.ms += ms;
    f.seconds += want.length;
    if (!d || d.frames !== want.frames || d.sampleRate !== want.sampleRate || d.channels !== want.channels)
      wrong.push(`${file}: ${d ? `${d.frames} frames at ${d.sampleRate} Hz, ${d.channels} ch` : 'no decode'}, ` +
        `the index: ${want.frames} at ${want.sampleRate} Hz, ${want.channels} ch`);
  }
  for (const [folder, f] of Object.entries(perFolder))
    console.log(`${folder}: ${f.clips} clips, ${f.seconds.toFixed(1)} s of sound decoded in ${f.ms.toFixed(0)} ms`);
  assert.deepEqual(wrong, []);
  assert.ok(Object.keys(perFolder).length > 0);
});
