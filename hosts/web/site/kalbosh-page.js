// The page around the program: the canvas, the keys, sound start and mute, the end of a run,
// and the hooks the tests read (window.kalbosh.state()).
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const muteButton = document.getElementById('mute');
  const againButton = document.getElementById('again');
  const bar = document.getElementById('bar');

  // The canvas keeps 720 x 400 and its aspect; whole multiples where the window has room.
  function fit() {
    const w = window.innerWidth, h = window.innerHeight - bar.offsetHeight;
    let scale = Math.min(w / 720, h / 400);
    if (scale >= 1) scale = Math.floor(scale);
    const cw = Math.round(720 * scale), ch = Math.round(400 * scale);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  // Sound: browsers allow audio only after a gesture, so the context starts on the first key or
  // click. The program feeds the worklet (kalbosh-speaker.js) through audioFrame() and audioPlay().
  let audio = null, speaker = null;
  let muted = localStorage.getItem('kalbosh.muted') === '1';
  let reportWaiting = null;
  let postedSamples = 0;  // handed to the worklet so far
  function showMute() { muteButton.textContent = muted ? 'Sound: off' : 'Sound: on'; }
  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) {
      audio = new Context({ sampleRate: 48000 });
      if (muted) audio.suspend();  // a context may start by itself where the browser lets it
      audio.audioWorklet.addModule('kalbosh-speaker.js').then(() => {
        speaker = new AudioWorkletNode(audio, 'kalbosh-speaker', { numberOfInputs: 0, outputChannelCount: [1] });
        speaker.port.onmessage = (e) => {
          if (e.data.type === 'report' && reportWaiting) { const r = reportWaiting; reportWaiting = null; r(e.data); }
        };
        speaker.connect(audio.destination);
      });
    }
    if (audio.state === 'suspended' && !muted) audio.resume();
    if (muted && audio.state === 'running') audio.suspend();
  }
  muteButton.addEventListener('click', (e) => {
    muted = !muted;
    localStorage.setItem('kalbosh.muted', muted ? '1' : '0');
    showMute();
    startAudio();
    muteButton.blur();  // keys go to the game, not to the button
    e.preventDefault();
  });
  window.addEventListener('pointerdown', startAudio);
  showMute();

  const state = { page: new Array(4000).fill(0), palette: new Array(16).fill(0), blinkVisible: true, ended: false };
  let runEnded = null;
  let shownOnce = false;

  const kalbosh = {
    keys: [],   // {at, key, code, shift, ctrl, alt}, oldest first
    wake: null, // set while the program sleeps until a key
    showPixels(heap, pointer, firstRow, endRow) {
      if (endRow <= firstRow) return;
      if (!shownOnce) {
        shownOnce = true;
        performance.mark('kalbosh-first-frame');  // read by the benchmark
      }
      const bytes = new Uint8ClampedArray(heap.buffer, pointer + firstRow * 720 * 4, (endRow - firstRow) * 720 * 4);
      context.putImageData(new ImageData(new Uint8ClampedArray(bytes), 720, endRow - firstRow), 0, firstRow);
    },
    setState(page, palette, blinkVisible, ended) {
      state.page = page;
      state.palette = palette;
      state.blinkVisible = blinkVisible;
      state.ended = ended;
      if (ended) againButton.style.display = 'inline';
    },
    heldClock() {
      const m = /^(\d\d):(\d\d):(\d\d)\.(\d\d)$/.exec(new URLSearchParams(location.search).get('clock') || '');
      if (!m) return -1;
      const [h, mi, s, hu] = m.slice(1).map(Number);
      if (h > 23 || mi > 59 || s > 59) return -1;
      return ((h * 60 + mi) * 60 + s) * 100 + hu;
    },
    // For the tests (?firsttone=CYCLES): the machine time whose sample phase the first tone takes, or -1.
    firstToneAt() {
      const at = new URLSearchParams(location.search).get('firsttone');
      return at && /^[0-9]+$/.test(at) ? Number(at) : -1;
    },
    // The audio frame the worklet plays next, or -1 while the audio does not run.
    audioFrame() {
      if (!speaker || muted || audio.state !== 'running') return -1;
      return Math.round(audio.currentTime * 48000);
    },
    audioPlay(samples, start, sounding) {
      postedSamples += samples.length;
      if (speaker) speaker.port.postMessage({ type: 'play', start, samples, sounding }, [samples.buffer]);
    },
    // For the tests and the benchmark: from now on the worklet keeps what it plays from the
    // first sound on; the report gives that and the underruns so far.
    captureSound() { startAudio(); if (speaker) speaker.port.postMessage({ type: 'capture' }); return !!speaker; },
    soundReport() {
      if (!speaker) return Promise.resolve(null);
      return new Promise((resolve) => { reportWaiting = resolve; speaker.port.postMessage({ type: 'report' }); });
    },
    playAgain() {
      return new Promise((resolve) => { runEnded = resolve; });
    },
    state() {
      return { page: state.page.slice(), palette: state.palette.slice(), blinkVisible: state.blinkVisible, ended: state.ended };
    },
  };

  againButton.addEventListener('click', () => {
    againButton.style.display = 'none';
    againButton.blur();
    state.ended = false;
    kalbosh.keys.length = 0;
    if (runEnded) { const go = runEnded; runEnded = null; go(); }
  });

  const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'OS']);
  window.addEventListener('keydown', (e) => {
    startAudio();
    if (modifiers.has(e.key) || e.metaKey) return;
    if (state.ended && (e.key === 'Enter' || e.key === ' ') && document.activeElement === againButton) return;
    e.preventDefault();  // every key belongs to the game: F1 opens its questions, not the browser's help
    kalbosh.keys.push({ at: performance.now(), key: e.key, code: e.code, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey });
    if (kalbosh.wake) kalbosh.wake();
  });

  window.Module = { kalbosh, canvas };
  window.kalbosh = {
    state: () => kalbosh.state(),
    captureSound: () => kalbosh.captureSound(),
    soundPosted: () => postedSamples,
    soundReport: async () => {
      const r = await kalbosh.soundReport();
      return r && { underruns: r.underruns, captured: r.captured ? Array.from(r.captured) : null };
    },
  };
})();
