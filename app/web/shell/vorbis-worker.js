// Decodes Ogg Vorbis files off the main thread, for browsers that cannot (see audio.js). Started
// only when a browser has refused a clip; the module comes from this origin. Each request is
// answered once: the decoded planes, or an error. Just before it decodes, the worker says so, and
// the page times the decode from then (it ends the worker if the decode runs too long).
import { loadVorbis } from './vorbis.js';

const decoder = fetch(new URL('./vorbis.wasm', import.meta.url))
  .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`vorbis.wasm: ${r.status}`))))
  .then((bytes) => loadVorbis(bytes));

self.onmessage = async ({ data: { id, bytes } }) => {
  try {
    const vorbis = await decoder;
    self.postMessage({ id, decoding: true });
    const started = performance.now();
    let d;
    try {
      d = vorbis.decode(bytes);
    } catch (e) {
      throw new Error(`the decoder failed on it (${e.message || e})`);
    }
    if (!d) throw new Error('not an Ogg Vorbis file, damaged, or larger than the decoder takes');
    const ms = performance.now() - started;
    self.postMessage({ id, ...d, ms }, d.planes.map((p) => p.buffer));
  } catch (e) {
    self.postMessage({ id, error: e.message || String(e) });
  }
};
