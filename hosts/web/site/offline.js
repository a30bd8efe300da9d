// Installs the service worker (sw.js), which keeps the site for visits with no network.
'use strict';

if ('serviceWorker' in navigator && window.isSecureContext) {
  // After the load and the program's first frame, so that its fetches do not compete with them.
  const firstFrame = new Promise((resolve) => {
    if (performance.getEntriesByName('kalbosh-first-frame').length) resolve();
    else new PerformanceObserver((list, observer) => {
      if (list.getEntriesByName('kalbosh-first-frame').length) { observer.disconnect(); resolve(); }
    }).observe({ type: 'mark' });
  });
  const loaded = new Promise((resolve) => window.addEventListener('load', resolve));
  Promise.all([loaded, firstFrame]).then(() => {
    navigator.serviceWorker.register('sw.js').catch(() => {});  // the game plays without it
  });
}
