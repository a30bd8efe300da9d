// Installs the service worker (sw.js), which keeps the site for visits with no network, and
// tells it which build this page is: this file's own name, which carries its build's hash.
'use strict';

if ('serviceWorker' in navigator && window.isSecureContext) {
  const ownFile = new URL(document.currentScript.src).pathname.split('/').pop();
  // After the load and the program's first frame, so that its fetches do not compete with them.
  const firstFrame = new Promise((resolve) => {
    if (performance.getEntriesByName('kalbosh-first-frame').length) resolve();
    else new PerformanceObserver((list, observer) => {
      if (list.getEntriesByName('kalbosh-first-frame').length) { observer.disconnect(); resolve(); }
    }).observe({ type: 'mark' });
  });
  const loaded = new Promise((resolve) => window.addEventListener('load', resolve));
  Promise.all([loaded, firstFrame]).then(() => {
    // The worker is always fetched past the HTTP cache, so a new build is seen at once.
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      .then(() => navigator.serviceWorker.ready)
      .then((registration) => registration.active.postMessage({ kalboshPage: ownFile }))
      .catch(() => {});  // the game plays without it
  });
}
