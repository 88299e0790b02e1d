// Decodes Ogg Vorbis files off the main thread, for browsers that cannot (see audio.js). Started
// only when a browser has refused a clip; the module comes from this origin.
import { loadVorbis } from './vorbis.js';

const decoder = fetch(new URL('./vorbis.wasm', import.meta.url))
  .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`vorbis.wasm: ${r.status}`))))
  .then((bytes) => loadVorbis(bytes));

self.onmessage = async ({ data: { id, bytes } }) => {
  try {
    const vorbis = await decoder;
    const started = performance.now();
    const d = vorbis.decode(bytes);
    if (!d) throw new Error('not an Ogg Vorbis file');
    const ms = performance.now() - started;
    self.postMessage({ id, ...d, ms }, d.planes.map((p) => p.buffer));
  } catch (e) {
    self.postMessage({ id, error: e.message || String(e) });
  }
};
