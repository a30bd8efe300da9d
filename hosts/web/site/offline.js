// Installs the service worker (sw.js), which keeps the site for visits with no network.
'use strict';

if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {});  // the game plays without it
  });
}
