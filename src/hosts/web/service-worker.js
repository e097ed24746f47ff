// The page's service worker: it keeps the page, the machine and the articles for
// offline use. The network comes first while there is one, so a newly served build is
// used at once and replaces the cached one; without a network, the cache answers.
'use strict';

const Build = '@BUILD@';
const CacheName = `kesh-${Build}`;
const Shell = [
  // @SHELL@
];
// Fetched in the background once the menu is up: the reader opens them later.
const Articles = [
  // @ARTICLES@
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CacheName);
      await cache.addAll(Shell);
      await Promise.all(Articles.map((name) => cache.add(name).catch(() => {})));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith('kesh-') && name !== CacheName) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CacheName);
      try {
        const response = await fetch(request);
        if (response.ok) await cache.put(request, response.clone());
        return response;
      } catch (error) {
        const kept = await cache.match(request, {ignoreSearch: true});
        if (kept) return kept;
        throw error;
      }
    })(),
  );
});
