// The Ogg Vorbis decoder module (vorbis.wasm) from JavaScript: decodes one whole file into one
// Float32Array per channel. Runs in the decoding worker, and in node for the tests.

export async function loadVorbis(wasmBytes) {
  let memory = null;
  const { instance } = await WebAssembly.instantiate(wasmBytes, {
    env: { emscripten_notify_memory_growth: () => {} },
  });
  const x = instance.exports;
  memory = x.memory;
  if (x._initialize) x._initialize();
  return {
    // {channels, sampleRate, frames, planes: [Float32Array]} or null when the data is not Vorbis.
    decode(bytes) {
      const data = new Uint8Array(bytes);
      const p = x.ll_alloc(data.length);
      if (!p) return null;
      new Uint8Array(memory.buffer, p, data.length).set(data);
      const d = x.ll_vorbis_decode(p, data.length);
      x.ll_free(p);
      if (!d) return null;
      const words = new Int32Array(memory.buffer, d, 5);
      const [channels, sampleRate, frames] = words;
      const planes = [];
      for (let c = 0; c < channels; ++c) planes.push(new Float32Array(memory.buffer, words[3 + c], frames).slice());
      x.ll_vorbis_release(d);
      return { channels, sampleRate, frames, planes };
    },
  };
}
