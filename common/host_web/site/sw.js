// The page's service worker: every file of the site kept in the browser's cache at the first
// visit, so that the page starts, and its programs run, with no network (the files the programs
// keep are in IndexedDB already). The build puts the site's list and its version in front of
// this (service_worker.mjs): a new build is a new worker, which takes over once the page asks
// (its Update button) or no page of the old one is open any more.
const cacheName = 'pixane-' + version;
const scope = new URL(self.registration.scope).pathname;

self.addEventListener('install', (e) => {
  // From the server, not from its HTTP cache: the files of this version and no older.
  e.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('pixane-') && n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (e) => {
  if (e.data === 'update') self.skipWaiting();
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin || !url.pathname.startsWith(scope)) return;
  // The page under any query (?program=anim) is index.html.
  const file = url.pathname.slice(scope.length) || 'index.html';
  if (!files.includes(file)) return;
  e.respondWith(caches.open(cacheName).then((cache) => cache.match(file)).then((kept) => kept || fetch(e.request)));
});
