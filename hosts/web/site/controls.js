// Full screen on request: the Fullscreen API where the browser has it; elsewhere (an iPhone) the
// page gives the whole viewport to the screen and the keys, the bar keeping only the way back.
'use strict';

(function () {
  const root = document.documentElement;
  const button = document.getElementById('full');
  const request = root.requestFullscreen || root.webkitRequestFullscreen;
  const exit = document.exitFullscreen || document.webkitExitFullscreen;
  const api = !!(request && (document.fullscreenEnabled || document.webkitFullscreenEnabled));
  let filled = false;  // the full-viewport layout, where there is no Fullscreen API

  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement || null; }
  function show() {
    const full = filled || !!fullscreenElement();
    root.classList.toggle('full', full);
    root.classList.toggle('filled', filled);
    button.setAttribute('aria-pressed', String(full));
    // In full screen Esc belongs to the game (holding it still leaves), where the browser lets the page have it.
    if (fullscreenElement() && navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
  }

  button.addEventListener('click', (e) => {
    if (filled || !api) filled = !filled;
    else if (fullscreenElement()) exit.call(document);
    else {
      const asked = request.call(root);
      if (asked && asked.catch) asked.catch(() => { filled = true; show(); });
    }
    show();
    if (e.detail) button.blur();  // after a click keys go to the game
  });
  document.addEventListener('fullscreenchange', show);
  document.addEventListener('webkitfullscreenchange', show);
  show();
})();
