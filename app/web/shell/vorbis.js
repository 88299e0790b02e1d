// The Ogg Vorbis decoder module (vorbis.wasm) from JavaScript: decodes one whole file into one
// Float32Array per channel. Runs in the decoding worker, and in node for the tests.
//
// A decode that traps (a fault of the decoder on a damaged file) leaves the module's memory as
// the trap found it: the next decode gets a fresh instance.

export async function loadVorbis(wasmBytes) {
  const module = await WebAssembly.compile(wasmBytes);
  const imports = { env: { emscripten_notify_memory_growth: () => {} } };
  let x = null;
  const start = () => {
    x = new WebAssembly.Instance(module, imports).exports;
    if (x._initialize) x._initialize();
  };
  start();
  return {
    // {channels, sampleRate, frames, planes: [Float32Array]}, or null when the data is not Ogg
    // Vorbis, is damaged or asks for more than the decoder's limits (VorbisDecoder.h). Throws
    // when the decoder traps.
    decode(bytes) {
      if (!x) start();
      try {
        return decodeWith(x, new Uint8Array(bytes));
      } catch (e) {
        x = null;
        throw e;
      }
    },
    // The size of the current instance's memory, for tests.
    memoryBytes: () => (x ? x.memory.buffer.byteLength : 0),
  };
}

function decodeWith(x, data) {
  const p = x.ll_alloc(data.length);
  if (!p) return null;
  new Uint8Array(x.memory.buffer, p, data.length).set(data);
  const d = x.ll_vorbis_decode(p, data.length);
  x.ll_free(p);
  if (!d) return null;
  // The memory may have grown (and its buffer changed) during the decode.
  const words = new Int32Array(x.memory.buffer, d, 5);
  const [channels, sampleRate, frames] = words;
  const planes = [];
  for (let c = 0; c < channels; ++c) planes.push(new Float32Array(x.memory.buffer, words[3 + c], frames).slice());
  x.ll_vorbis_release(d);
  return { channels, sampleRate, frames, planes };
}
