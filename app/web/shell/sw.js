// Keeps every file of one version of the app in a cache of its own, so the app runs offline after
// its first visit. A new version is fetched whole (each file checked against its hash) into a new
// cache; only when all of it has arrived does it take over, at the next start of the app, and the
// old caches are deleted then. An update that fails half-way leaves the old version as it was: its
// install deletes only a cache that it made itself, never one that was there before it (which an
// active worker of the same version may serve from). The version covers this file too.

const VERSION = '@VERSION@';
const ASSETS = /* [url, sha256 integrity] */ @ASSETS@;
const PREFIX = 'little-lessons-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const existed = await caches.has(CACHE);
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(ASSETS.map(async ([url, integrity]) => {
        const response = await fetch(new Request(url, { cache: 'reload', integrity }));
        if (!response.ok) throw new Error(`${url}: ${response.status}`);
        await cache.put(url, response);
      }));
    } catch (e) {
      if (!existed) await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    let response = await cache.match(request, { ignoreSearch: true });
    if (!response && request.mode === 'navigate') response = await cache.match('./');
    return response || fetch(request);
  })());
});
