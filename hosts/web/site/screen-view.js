// The screen as large as its space allows, keeping its aspect (720:400), and crisp at any scale:
// the page's pixels (#pixels) are enlarged with hard edges into #screen by the whole factor at or
// just above the scale in device pixels, and the browser smooths only the last step down to the size shown
// (by less than half), so that no edge blurs over more than a device pixel ("sharp bilinear").
'use strict';

(function () {
  const pixels = document.getElementById('pixels');
  const screen = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const context = screen.getContext('2d', { alpha: false });
  let factor = 0;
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
    // In whole device pixels, never past the stage.
    const ratio = window.devicePixelRatio || 1;
    const rect = stage.getBoundingClientRect();
    const aspect = pixels.width / pixels.height;
    const high = Math.floor(Math.min(rect.height, rect.width / aspect) * ratio);
    const wide = Math.floor(high * aspect);
    screen.style.width = wide / ratio + 'px';
    screen.style.height = high / ratio + 'px';
    const wanted = Math.max(1, Math.ceil(wide / pixels.width - 1e-9));
    if (wanted !== factor || screen.width !== pixels.width * wanted) {
      factor = wanted;
      screen.width = pixels.width * factor;
      screen.height = pixels.height * factor;
      paint();
    }
  }

  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);
  // The program may have shown its first frame before this script ran.
  if (window.Module.page.framed) framed = true;
  fit();
  window.Module.page.pixelsChanged = changed;
  window.Module.page.pixelsResized = fit;
})();
