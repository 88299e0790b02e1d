// Keeps every file of one version of the app in a cache of its own, so the app runs offline after
// its first visit, and brings each file over the network once.
//
// A first install (no older version kept) has nothing to keep working: it takes the files the page
// has fetched already out of the browser's HTTP cache, takes control at once, and fetches the rest
// as they are asked for: by the page as it needs them, and by the page's background fill
// (offline.js), which asks this worker what is still missing. A file is fetched once however many
// ask for it at the same time, checked against its hash and kept.
//
// An update is installed whole into a new cache (each file checked against its hash): an unchanged
// file is copied from the older copy, the rest fetched. Only when all of it has arrived does it take
// over, at the next start of the app, and the old caches are deleted then. An update that fails
// half-way leaves the old version as it was: its install deletes only a cache that it made itself,
// never one that was there before it (which an active worker of the same version may serve from).
// The version covers this file too.
//
// The Ogg Vorbis fallback (OPTIONAL) is kept only by a browser that has used it or asks for it.

const VERSION = '@VERSION@';
const ASSETS = /* [url, sha256 integrity] */ @ASSETS@;
const OPTIONAL = @OPTIONAL@;
const PREFIX = 'little-lessons-';
const CACHE = PREFIX + VERSION;

// Each listed file by its path (a request's query does not name another file).
const listed = new Map(ASSETS.map(([url, integrity]) => [new URL(url, self.location).pathname, { url, integrity }]));
// Files of the same content (the page under './' and 'index.html') are fetched once for all.
const sameContent = (integrity) => ASSETS.filter(([, i]) => i === integrity).map(([url]) => url);

// The browser's HTTP cache holds what the page fetched before this worker ran: taken from there when
// it is the listed version (a stale one fails its hash), never from the network (where a browser
// knows 'only-if-cached': WebKit fetches instead).
async function fromHttpCache(url, integrity) {
  try {
    const response = await fetch(new Request(url, { cache: 'only-if-cached', mode: 'same-origin', integrity }));
    return response.ok ? response : null;
  } catch {
    return null;
  }
}

async function fromNetwork(url, integrity, cache) {
  const response = await fetch(new Request(url, { cache, integrity }));
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response;
}

const base64 = (buffer) => btoa(String.fromCharCode(...new Uint8Array(buffer)));
// A file an older version keeps, if it is this version's file.
async function fromCaches(names, url, integrity) {
  for (const name of names) {
    const response = await (await caches.open(name)).match(url);
    if (!response) continue;
    const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
    if (`sha256-${base64(digest)}` === integrity) return response;
  }
  return null;
}

// Keeps a response under its url and under every other url of the same content.
async function keep(cache, url, integrity, response) {
  const urls = sameContent(integrity);
  await Promise.all(urls.map((u, k) => cache.put(u, k === urls.length - 1 ? response : response.clone())));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const existed = await caches.has(CACHE);
    const older = (await caches.keys()).filter((name) => name.startsWith(PREFIX) && name !== CACHE);
    const cache = await caches.open(CACHE);
    try {
      if (!older.length && !existed) {
        await Promise.all(ASSETS.filter(([url]) => !OPTIONAL.includes(url)).map(async ([url, integrity]) => {
          const response = await fromHttpCache(url, integrity);
          if (response) await cache.put(url, response);
        }));
        await self.skipWaiting();
        return;
      }
      // What a copy keeps already (this version's own, when its worker's code alone changed) is
      // checked against its hash like the rest. The fallback goes on being kept where it was.
      const kept = existed ? [CACHE, ...older] : older;
      const used = new Set();
      for (const url of OPTIONAL)
        for (const name of kept) if (await (await caches.open(name)).match(url)) used.add(url);
      await Promise.all(ASSETS.filter(([url]) => !OPTIONAL.includes(url) || used.has(url)).map(async ([url, integrity]) => {
        const response = (await fromCaches(kept, url, integrity)) || (await fromHttpCache(url, integrity)) ||
          (await fromNetwork(url, integrity, 'no-cache'));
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

// A listed file not kept yet: fetched once (one fetch for all who ask meanwhile), checked, kept.
const pending = new Map();
function fill(cache, { url, integrity }) {
  let done = pending.get(integrity);
  if (!done) {
    done = (async () => {
      const response = (await fromHttpCache(url, integrity)) || (await fromNetwork(url, integrity, 'default'));
      await keep(cache, url, integrity, response);
    })().finally(() => pending.delete(integrity));
    pending.set(integrity, done);
  }
  return done.then(() => cache.match(url));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const at = new URL(request.url);
  if (request.method !== 'GET' || at.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    let response = await cache.match(request, { ignoreSearch: true });
    if (!response && request.mode === 'navigate') response = await cache.match('./');
    if (response) return response;
    const file = listed.get(at.pathname);
    if (file && !request.headers.has('range')) return fill(cache, file);
    return fetch(request);
  })());
});

// The page's background fill asks what is still missing: {type: 'missing', page, fallback}, answered
// on the port it sends. `page`: the page's own address, whose document the HTTP cache may hold;
// `fallback`: whether this browser needs the Ogg Vorbis fallback.
self.addEventListener('message', (event) => {
  const m = event.data;
  if (!m || m.type !== 'missing' || !event.ports[0]) return;
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const page = listed.get(new URL('./', self.location).pathname);
    if (page && m.page && new URL(m.page).origin === self.location.origin && !(await cache.match(page.url))) {
      const response = await fromHttpCache(m.page, page.integrity);
      if (response) await keep(cache, page.url, page.integrity, response);
    }
    const missing = [];
    for (const [url] of ASSETS)
      if ((m.fallback || !OPTIONAL.includes(url)) && !(await cache.match(url))) missing.push(url);
    event.ports[0].postMessage(missing);
  })());
});
