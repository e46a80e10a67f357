// The page's service worker: it keeps the page's files so that, after one visit, the
// page starts with no network. Each request goes to the network first, so that a new
// build at the same address is taken at the next visit, and the copy kept is renewed;
// without a network the kept copy answers. scripts/build-web.sh fills in the build's
// fingerprint and its files.
var BUILD = '@BUILD@';
var FILES = [@FILES@];
var PREFIX = 'kestrovarinda-';
var CACHE = PREFIX + BUILD;

// The kept copy of a file is found without the query (index.html?step is index.html).
function keyOf(url) {
  var parsed = new URL(url);
  return parsed.origin + (parsed.pathname === new URL('./', self.location).pathname ? parsed.pathname + 'index.html' : parsed.pathname);
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (name) {
      var url = new URL(name, self.location).href;
      return fetch(url, { cache: 'no-cache' }).then(function (response) {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        return cache.put(keyOf(url), response);
      });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

// The files of earlier builds go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(PREFIX) === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  var key = keyOf(request.url);
  event.respondWith(fetch(request.url, { cache: 'no-cache', credentials: 'same-origin' }).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.put(key, copy); }));
    }
    return response;
  }, function () {
    return caches.match(key).then(function (kept) { return kept || Response.error(); });
  }));
});
