// Full screen on request: the Fullscreen API where the browser has it; elsewhere (an iPhone) the
// page gives the whole viewport to the screen and the keys, the bar keeping only the way back.
// And the "Settings" button of a narrow bar, which shows the choices or puts them away.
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
    if (e.detail) window.Module.page.focusScreen();  // after a click keys go to the game
  });
  document.addEventListener('fullscreenchange', show);
  document.addEventListener('webkitfullscreenchange', show);
  show();

  // Where the bar is narrow, the choices wait behind "Settings".
  const more = document.getElementById('more');
  more.addEventListener('click', (e) => {
    const open = more.getAttribute('aria-expanded') !== 'true';
    more.setAttribute('aria-expanded', String(open));
    root.classList.toggle('choosing', open);
    if (e.detail) window.Module.page.focusScreen();  // after a click keys go to the game
  });
})();
