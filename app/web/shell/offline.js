// The offline copy: the service worker (sw.js) is registered once the first frame is up, so the
// start waits for none of it; the page then fetches, in the background and through the worker
// (which keeps each file as it passes), whatever the worker says it still lacks. Each file crosses
// the network once: what the page fetched before the worker ran comes out of the HTTP cache.

// At most this many background fetches at once, so that what a lesson asks for meanwhile (its
// sounds) still finds the link free enough.
const AT_ONCE = 6;

export class OfflineCopy {
  constructor() {
    // 'waiting' (for the first frame), 'none' (no service worker here), 'filling', 'ready' (every
    // file kept), or 'failed: why'.
    this.state = 'waiting';
  }

  // `needsFallback()`: whether this browser needs the Ogg Vorbis fallback, asked when the fill
  // begins.
  async start(needsFallback) {
    if (!('serviceWorker' in navigator)) {
      this.state = 'none';
      return;
    }
    this.state = 'filling';
    try {
      await navigator.serviceWorker.register('sw.js');
      const worker = await this.controller();
      const missing = await ask(worker, { type: 'missing', page: location.href, fallback: needsFallback() });
      let next = 0;
      const one = async () => {
        while (next < missing.length) {
          const url = missing[next++];
          const r = await fetch(url);
          if (!r.ok) throw new Error(`${url}: ${r.status} ${r.statusText}`);
          await r.arrayBuffer();  // read whole: the worker keeps it as it passes
        }
      };
      await Promise.all(Array.from({ length: Math.min(AT_ONCE, missing.length) }, one));
      this.state = 'ready';
    } catch (e) {
      this.state = `failed: ${e.message || e}`;
      console.warn(`offline use unavailable: ${e.message || e}`);
    }
  }

  // The worker in control of this page: at once on a later visit; on the first, once it has taken
  // over (it does at its first install).
  controller() {
    const sw = navigator.serviceWorker;
    if (sw.controller) return Promise.resolve(sw.controller);
    return new Promise((resolve) => {
      sw.addEventListener('controllerchange', () => resolve(sw.controller), { once: true });
    });
  }
}

function ask(worker, message) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (e) => resolve(e.data);
    worker.postMessage(message, [channel.port2]);
  });
}
