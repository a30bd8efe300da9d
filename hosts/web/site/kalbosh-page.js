// The page around the program: the page's pixels, the keys, the page's clock, the end of a run,
// and window.kalbosh.state(). The program calls it as Module.page, through the host calls of
// hosts/web/page_bridge.js; the sound is kalbosh-audio.js; the screen shown, the on-screen
// keyboard and full screen are screen-view.js, keyboard.js and controls.js. The tests add hooks
// of their own from outside (tests/web/hooks): the site holds nothing of them.
'use strict';

(function () {
  // The program's code is compiled while the rest of the page starts (from the stream, off the
  // main thread where the browser can), and instantiated when kalbosh.js asks for it.
  const wasmFile = 'kalbosh.wasm';
  const streamed = typeof WebAssembly === 'object' && typeof WebAssembly.compileStreaming === 'function'
    ? WebAssembly.compileStreaming(fetch(wasmFile, { credentials: 'same-origin' })).catch(() => null)
    : Promise.resolve(null);
  function compiled() {
    // A server that gives the file another type refuses the stream: compiled from its bytes then.
    return streamed.then((m) => m || fetch(wasmFile, { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) throw new Error(`${wasmFile} did not load`);
      return r.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes)));
  }
  const params = new URLSearchParams(location.search);
  // The page's exact pixels, at the size the program gives; screen-view.js shows them scaled.
  const canvas = document.getElementById('pixels');
  const context = canvas.getContext('2d', { alpha: false });
  const muteButton = document.getElementById('mute');
  const againButton = document.getElementById('again');
  const reduceButton = document.getElementById('reduce-flashing');
  const contrastButton = document.getElementById('contrast-colours');
  const said = document.getElementById('said');
  const screen = document.getElementById('screen');
  const typing = document.getElementById('typing');
  const flashingNote = document.getElementById('flashing-note');

  // The page's clock stands still while the page is hidden, so machine time, which follows it,
  // holds as a stopped program's does, and goes on where it was when the page is shown, with
  // the sound (kalbosh-audio.js).
  let pageHidden = document.hidden;
  let hiddenSince = pageHidden ? performance.now() : null;
  let hiddenFor = 0;
  let stillUntil = 0;  // shown: the clock stands still until then
  function now() {
    return (hiddenSince === null ? Math.max(performance.now(), stillUntil) : hiddenSince) - hiddenFor;
  }

  // The player's choices, kept by the browser where it allows site data. Where it refuses them
  // (reading localStorage throws with cookies blocked, in some embedded frames) or cannot keep
  // them, they hold for the visit.
  const kept = new Map();
  function stored(name) {
    return kept.has(name) ? kept.get(name) : browserStored(name);
  }
  // What the browser keeps now, which another tab may have written since.
  function browserStored(name) {
    try {
      return window.localStorage.getItem(name);
    } catch {
      return null;
    }
  }
  // True where the browser kept it.
  function store(name, value) {
    kept.set(name, value);
    try {
      window.localStorage.setItem(name, value);
      return true;
    } catch {
      return false;
    }
  }
  // Whether the browser keeps site data at all.
  function storageKept() {
    try {
      const storage = window.localStorage;
      storage.setItem('kalbosh.probe', '1');
      storage.removeItem('kalbosh.probe');
      return true;
    } catch {
      return false;
    }
  }

  // The sound went on this long after the page was hidden, or stopped before: so does the clock.
  // A held sound asks for its next samples while the clock stands still: the program sleeps
  // in its feeding then, for which an early wake is only one more feed.
  const sound = KalboshAudio(now, (ms) => {
    if (hiddenSince !== null) hiddenSince = Math.min(Math.max(performance.now(), stillUntil), hiddenSince + ms);
    else hiddenFor -= ms;
  }, () => wake());
  function showSound() {
    const state = sound.status();
    muteButton.textContent = state === 'unavailable' ? 'Sound: unavailable' : state === 'muted' ? 'Sound: off' : 'Sound: on';
    muteButton.disabled = state === 'unavailable';
  }
  sound.onStatus = showSound;
  sound.mute(stored('kalbosh.muted') === '1');
  muteButton.addEventListener('click', (e) => {
    const muted = sound.status() !== 'muted';
    store('kalbosh.muted', muted ? '1' : '0');
    sound.mute(muted);
    sound.gesture();
    if (e.detail) focusScreen();  // after a click keys go to the game, not to the button
    e.preventDefault();
  });
  // Browsers allow audio only after a gesture: the first key or click starts it (a touch, as it ends).
  window.addEventListener('pointerdown', () => sound.gesture());
  window.addEventListener('pointerup', () => sound.gesture());
  showSound();

  // The player's comfort, remembered by the browser. Flashing starts reduced: the PC's own
  // flicker is there for a player who turns it off. Contrast colours start on where the system
  // asks for more contrast, until the button says otherwise.
  const moreContrast = window.matchMedia ? window.matchMedia('(prefers-contrast: more)') : null;
  function chosen(name) {
    const v = stored(name);
    return v === '1' ? true : v === '0' ? false : null;
  }
  function reduceFlashing() { return chosen('kalbosh.reduceFlashing') !== false; }
  function contrastColours() {
    const c = chosen('kalbosh.contrastColours');
    return c !== null ? c : !!(moreContrast && moreContrast.matches);
  }
  function showComfort() {
    reduceButton.setAttribute('aria-pressed', String(reduceFlashing()));
    contrastButton.setAttribute('aria-pressed', String(contrastColours()));
    document.documentElement.classList.toggle('contrast', contrastColours());  // the keys' marks
    flashingNote.textContent = reduceFlashing() ? 'Reduce flashing is on; off gives the PC\'s own flicker.'
                                                : 'Reduce flashing is off: the PC\'s own fast flicker.';
  }
  function comfortChanged() {
    showComfort();
    if (sleeper && sleeper.untilKey) wake();  // a program waiting for a key shows the change now
  }
  function toggle(button, name, on) {
    button.addEventListener('click', (e) => {
      store(name, on() ? '0' : '1');
      comfortChanged();
      if (e.detail) focusScreen();  // after a click keys go to the game, not to the button
      e.preventDefault();
    });
  }
  toggle(reduceButton, 'kalbosh.reduceFlashing', reduceFlashing);
  toggle(contrastButton, 'kalbosh.contrastColours', contrastColours);
  if (moreContrast && moreContrast.addEventListener) moreContrast.addEventListener('change', comfortChanged);
  showComfort();

  // What the game tells in words goes to the polite live region; the last few stay in it.
  function say(words) {
    const line = document.createElement('p');
    line.textContent = words;
    said.appendChild(line);
    while (said.childNodes.length > 20) said.removeChild(said.firstChild);
  }

  // After a click or a tap on a control the keys go back to the game.
  function focusScreen() { screen.focus({ preventScroll: true }); }

  // The program's sleep: until a time on the page's clock, or a key. While the page is hidden
  // it lasts until the page's clock goes on again and that time has come.
  let sleeper = null, sleepTimer = 0;
  function armSleep() {
    clearTimeout(sleepTimer);
    if (!sleeper || hiddenSince !== null) return;
    const still = Math.max(0, stillUntil - performance.now());
    sleepTimer = setTimeout(() => { if (hiddenSince === null) wake(); }, still + Math.max(0, sleeper.untilMs - now()));
  }
  function wake() {
    const s = sleeper;
    sleeper = null;
    clearTimeout(sleepTimer);
    if (s) s.resolve();
  }
  // Shown: the clock goes on `ms` from now.
  function goOn(ms) {
    if (pageHidden || hiddenSince === null) return;
    const t = performance.now();
    hiddenFor += t + ms - hiddenSince;
    hiddenSince = null;
    stillUntil = t + ms;
    armSleep();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.hidden === pageHidden) return;
    pageHidden = document.hidden;
    if (pageHidden) {
      if (hiddenSince === null) hiddenSince = Math.max(performance.now(), stillUntil);
      sound.hide(true);
    } else sound.hide(false, goOn);
  });

  // Keys wait here, oldest first, until the program takes them: never after the program has
  // ended, and never more than a program that does not take them could want.
  const keyLimit = 1000;
  const keys = [];  // {at, key, code, shift, ctrl, alt}
  let ended = false;
  let runEnded = null;
  const zoomKeys = new Set(['+', '=', '-', '_', '0']);
  const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'OS']);
  // A key for the program from a keydown, a tap on the on-screen keyboard or the system
  // keyboard's text, stamped with the moment of the event (its timeStamp) on the page's clock.
  function enterKey(key, stamp) {
    if (!ended && keys.length < keyLimit) {
      key.at = now() - Math.max(0, performance.now() - stamp);
      keys.push(key);
      if (sleeper && sleeper.untilKey) wake();
    }
    // After the program has taken the key: making the audio context at the first gesture can
    // take a while, and the woken program runs in the microtask queued before this one.
    queueMicrotask(() => sound.gesture());
  }
  // Keys go to the game while the screen has the focus, or nothing has (the page just opened).
  // A control with the focus keeps every key: Enter and Space work it, Esc gives the focus back
  // to the screen, none reaches the game. Tab and Shift+Tab are the page's at any time, moving
  // the focus, and so is the browser's zoom, so the game never reads them here: on the PC they
  // only ever did what any key does.
  function keysForGame() {
    const e = document.activeElement;
    // The on-screen keys are keys of the game too, should one hold the focus (after a screen reader's click).
    return !e || e === document.body || e === document.documentElement || e === screen || e === typing || !!e.closest('#keyboard');
  }
  window.addEventListener('keydown', (e) => {
    if (modifiers.has(e.key) || e.metaKey || e.key === 'Tab') return;
    // Ctrl with +, - or 0 is the browser's zoom, which a player who needs a larger page reaches for.
    if (e.ctrlKey && !e.altKey && zoomKeys.has(e.key)) return;
    // The system's keyboard names no key: its text arrives as input (keyboard.js).
    if (e.key === 'Unidentified' || e.isComposing) return;
    if (e.target.closest && e.target.closest('dialog')) return;  // a dialog's keys are its own
    if (!keysForGame()) {
      if (e.key === 'Escape') {
        e.preventDefault();
        focusScreen();
      } else if (e.key === 'F1') e.preventDefault();
      return;
    }
    if (ended) {
      if ((e.key === 'Enter' || e.key === ' ') && !againButton.hidden) {
        e.preventDefault();
        againButton.click();
      } else if (e.key === 'F1') e.preventDefault();
      sound.gesture();
      return;
    }
    e.preventDefault();  // every key belongs to the game: F1 opens its questions, not the browser's help
    enterKey({ key: e.key, code: e.code, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey }, performance.now());
  });

  againButton.addEventListener('click', () => {
    againButton.hidden = true;
    focusScreen();
    ended = false;
    keys.length = 0;
    if (shown) shown.ended = false;
    if (runEnded) { const go = runEnded; runEnded = null; go(); }
  });

  let memory = null;  // the program's memory, where the page last shown lives
  let shown = null;   // {page, pageBytes, palette, paletteSize, blinkVisible, ended, machineTime}: pointers, sizes
  const settings = {};

  const clock = /^(\d\d):(\d\d):(\d\d)\.(\d\d)$/.exec(params.get('clock') || '');
  if (clock) {
    const [h, mi, s, hu] = clock.slice(1).map(Number);
    if (h <= 23 && mi <= 59 && s <= 59) settings.clock = ((h * 60 + mi) * 60 + s) * 100 + hu;
  }

  const page = {
    sound,
    enterKey,
    stored,
    browserStored,
    store: (name, value) => store(name, value),
    storageKept,
    record: () => null,  // record.js answers the program's record news
    focusScreen,
    pixelsChanged: null,  // set by screen-view.js
    framed: false,        // a frame came (perhaps before screen-view.js ran)
    pixelsResized: null,
    settings,  // name -> number, for kalbosh_page_setting
    open(o) {
      memory = o.memory;
      canvas.width = o.width;
      canvas.height = o.height;
      if (page.pixelsResized) page.pixelsResized();
      sound.open(o.sampleRate);
    },
    now,
    wait(untilMs, untilKey) {
      return new Promise((resolve) => {
        sleeper = { untilMs, untilKey, resolve };
        if (untilKey && keys.length) wake();
        else armSleep();
      });
    },
    key(notAfterMs, take) {
      const k = keys[0];
      if (!k || k.at > notAfterMs) return null;
      if (take) keys.shift();
      return k;
    },
    frame(pixels, width, firstRow, view) {
      if (pixels) {
        context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, pixels.length / (width * 4)), 0, firstRow);
        page.framed = true;
        if (page.pixelsChanged) page.pixelsChanged();
      }
      shown = view;
      if (view.ended) {
        ended = true;
        keys.length = 0;
        if (againButton.hidden) {
          againButton.hidden = false;
          againButton.focus();  // Enter or Space plays again
        }
      }
    },
    end() {
      ended = true;
      keys.length = 0;
      return new Promise((resolve) => { runEnded = resolve; });
    },
    say,
    keysWaiting: () => keys.length,
    setting(name) {
      if (name === 'comfort') return (reduceFlashing() ? 1 : 0) | (contrastColours() ? 2 : 0);
      return Object.prototype.hasOwnProperty.call(settings, name) ? settings[name] : -1;
    },
    // What the canvas shows, read from the program's memory when asked.
    state() {
      if (!shown) return null;
      const heap = memory();
      return {
        page: Array.from(heap.subarray(shown.page, shown.page + shown.pageBytes)),
        palette: Array.from(heap.subarray(shown.palette, shown.palette + shown.paletteSize)),
        blinkVisible: shown.blinkVisible,
        ended: shown.ended,
        machineTime: shown.machineTime,  // in timer cycles, 1193182 a second
      };
    },
  };

  window.Module = {
    page,
    canvas,
    instantiateWasm(imports, received) {
      compiled().then((m) => WebAssembly.instantiate(m, imports).then((instance) => received(instance, m)))
        .catch((e) => console.error(`Kalbosh: ${e.message}`));
      return {};
    },
  };
  window.kalbosh = { state: () => page.state() };
})();
