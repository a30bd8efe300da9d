// The screen shown: the page's 720x400 pixels (#pixels) in the box the style sheet gives #screen,
// the PC monitor's 4:3 or, with "Square pixels", 720:400; crisp at any size. The pixels are
// enlarged with hard edges by the whole factor at or just above the box's size in device pixels,
// on each axis, and the browser smooths only the last step down to the box (by less than half),
// so that no edge blurs over more than a device pixel ("sharp bilinear").
'use strict';

(function () {
  const page = window.Module.page;
  const root = document.documentElement;
  const pixels = document.getElementById('pixels');
  const screen = document.getElementById('screen');
  const squareButton = document.getElementById('square-pixels');
  const context = screen.getContext('2d', { alpha: false });
  let pending = false;
  let framed = false, shown = false;  // a frame of the program came; it was painted

  function paint() {
    pending = false;
    context.imageSmoothingEnabled = false;
    context.drawImage(pixels, 0, 0, screen.width, screen.height);
    if (framed && !shown) {
      shown = true;
      performance.mark('kalbosh-first-frame');  // read by the benchmark
    }
  }

  // Once a frame at most, however often the program shows a change.
  function changed() {
    framed = true;
    if (pending) return;
    pending = true;
    requestAnimationFrame(paint);
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = screen.getBoundingClientRect();
    const across = Math.max(1, Math.ceil(Math.round(box.width * ratio) / pixels.width - 1e-9));
    const down = Math.max(1, Math.ceil(Math.round(box.height * ratio) / pixels.height - 1e-9));
    if (screen.width !== pixels.width * across || screen.height !== pixels.height * down) {
      screen.width = pixels.width * across;
      screen.height = pixels.height * down;
      paint();
    }
  }

  const square = () => page.stored('kalbosh.squarePixels') === '1';
  function showSquare() {
    root.classList.toggle('square', square());
    squareButton.setAttribute('aria-pressed', String(square()));
  }
  squareButton.addEventListener('click', (e) => {
    page.store('kalbosh.squarePixels', square() ? '0' : '1');
    showSquare();
    fit();
    if (e.detail) page.focusScreen();  // after a click keys go to the game
  });
  showSquare();

  new ResizeObserver(fit).observe(screen);
  window.addEventListener('resize', fit);
  // The program may have shown its first frame before this script ran.
  if (page.framed) framed = true;
  fit();
  page.pixelsChanged = changed;
  page.pixelsResized = fit;
})();
