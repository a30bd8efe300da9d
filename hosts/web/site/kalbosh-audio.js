// The page's sound: an AudioContext at the program's frame rate, started by the first gesture,
// and the speaker's worklet (kalbosh-speaker.js), which the program feeds through frame() and
// play(). Without audio (no AudioContext, no AudioWorklet outside a secure context, a context
// that cannot be made, a worklet file that does not load) the game plays silently.
//
// The context rests: a second after the last sound it is suspended, and the program's next
// samples wake it. Meanwhile the frames reported go on with the page's clock, as if the device
// played silence, so the program sees no difference; its samples come 80 ms ahead, time for
// the context to wake before they are due. While the page is hidden the context is suspended
// and the frames stand still, with the page's clock. The two stop together: the context plays
// on a little after the page is hidden (the suspension takes effect later, the more so on a busy
// machine), and the page's clock is told how long, so that machine time and the sound's frames
// still agree; when the page is shown the context runs again only once the program has handed
// its samples for the next 80 ms, so that none comes after its frame has played.
'use strict';

// `now`: the page's clock in milliseconds; `playedOn(ms)`: the context played this long after
// the page was hidden.
function KalboshAudio(now, playedOn) {
  const restAfterMs = 1000;
  const heldLimit = 64;  // blocks kept while the context wakes
  const Context = window.AudioContext || window.webkitAudioContext;
  // The worklet modules and the processor to make; the test hooks change them.
  const setup = { modules: ['kalbosh-speaker.js'], processor: 'kalbosh-speaker', started: null };
  let rate = 0;  // frames a second, from the program
  let context = null, node = null;
  // off (no context yet) | starting | running | resting | waking | unavailable
  let phase = Context && typeof AudioWorkletNode === 'function' ? 'off' : 'unavailable';
  let gestured = false, muted = false, hidden = false;
  let heldForHide = false;  // suspended because the page is hidden, until it runs again
  let resumeTimer = 0;      // shown: the context runs again at the program's next samples, or then
  let offset = 0;           // the program's audio frame = the context's frame + offset
  let restFrame = 0, restAt = 0;  // resting: frame restFrame was at restAt on the page's clock
  let lastSound = 0;        // the page's clock when the last block with sound came
  let soundEnd = 0;         // the frame after the last sample handed
  let held = [];            // blocks handed while the context wakes
  let restTimer = 0;

  const ignore = () => {};
  function restingFrame() { return restFrame + Math.round(((now() - restAt) * rate) / 1000); }
  function contextFrame() { return Math.round(context.currentTime * rate) + offset; }

  function giveUp(reason) {
    phase = 'unavailable';
    node = null;
    if (context) context.close().catch(ignore);
    context = null;
    console.warn(`Kalbosh: no sound (${reason && reason.message ? reason.message : reason})`);
    audio.onStatus();
  }

  function create() {
    try {
      context = new Context({ sampleRate: rate });
    } catch (e) {
      giveUp(e);
      return;
    }
    phase = 'starting';
    if (muted) context.suspend().catch(ignore);  // a context may start by itself where the browser lets it
    let loaded = Promise.resolve();
    for (const m of setup.modules) loaded = loaded.then(() => context.audioWorklet.addModule(m));
    loaded.then(() => {
      node = new AudioWorkletNode(context, setup.processor, { numberOfInputs: 0, outputChannelCount: [1] });
      node.connect(context.destination);
      if (setup.started) setup.started(node);
      phase = 'running';
      if (hidden && !muted) {
        heldForHide = true;
        context.suspend().catch(ignore);
      }
      armRest();
    }).catch(giveUp);
  }

  function post(start, samples, sounding) {
    node.port.postMessage({ type: 'play', start: start - offset, samples, sounding }, [samples.buffer]);
  }

  function armRest() {
    if (!restTimer && phase === 'running') restTimer = setTimeout(checkRest, restAfterMs);
  }
  function checkRest() {
    restTimer = 0;
    if (phase !== 'running' || muted || heldForHide || context.state !== 'running') return;
    const quietFor = now() - lastSound;
    if (quietFor < restAfterMs || contextFrame() < soundEnd) {
      restTimer = setTimeout(checkRest, Math.max(restAfterMs - quietFor, 50));
      return;
    }
    restFrame = contextFrame();
    restAt = now();
    phase = 'resting';
    context.suspend().catch(ignore);
  }

  let lastWake = null;  // {ms, spareMs}: how long the last wake took, and how long before its first samples were due
  function wakeUp() {
    phase = 'waking';
    const askedAt = now();
    context.resume().then(() => {
      if (phase !== 'waking') return;
      const frame = restingFrame();
      lastWake = { ms: now() - askedAt, spareMs: held.length ? ((held[0].start - frame) * 1000) / rate : null };
      offset = frame - Math.round(context.currentTime * rate);
      phase = 'running';
      for (const b of held) post(b.start, b.samples, b.sounding);
      held = [];
      if (hidden) {
        heldForHide = true;
        context.suspend().catch(ignore);
      }
      armRest();
    }, ignore);  // it stays waking: the next gesture asks again
  }

  function resumeShown() {
    if (!resumeTimer) return;
    clearTimeout(resumeTimer);
    resumeTimer = 0;
    context.resume().then(() => {
      heldForHide = false;
      armRest();
    }, ignore);
  }

  const audio = {
    setup,
    onStatus: ignore,
    // The program's frame rate: the context can be made from now on.
    open(sampleRate) {
      rate = sampleRate;
      if (gestured && phase === 'off') create();
    },
    // A key or click: browsers let audio start only in one.
    gesture() {
      gestured = true;
      if (!rate || phase === 'unavailable') return;
      if (phase === 'off') create();
      else if (!muted && phase === 'waking') context.resume().catch(ignore);
      else if (!muted && phase === 'running' && !heldForHide && context.state === 'suspended') {
        context.resume().catch(ignore);
        armRest();
      }
    },
    mute(on) {
      muted = on;
      if (context) {
        if (on) context.suspend().catch(ignore);
        else if (phase === 'running' && !heldForHide) {
          context.resume().catch(ignore);
          armRest();
        }
      }
      audio.onStatus();
    },
    hide(on) {
      hidden = on;
      if (!node || muted) return;
      if (on && resumeTimer) {  // hidden again before it ran: it stays suspended
        clearTimeout(resumeTimer);
        resumeTimer = 0;
      } else if (on && phase === 'running' && !heldForHide) {
        heldForHide = true;
        const from = context.currentTime;
        context.suspend().then(() => {
          if (heldForHide && context.currentTime > from) playedOn((context.currentTime - from) * 1000);
        }, ignore);
      } else if (!on && heldForHide) {
        resumeTimer = setTimeout(resumeShown, 100);  // a program with nothing to sound hands nothing
      }
    },
    // The audio frame the worklet plays next, in the program's count, or -1 while no sound is
    // heard (none yet, muted, unavailable, or a context the browser holds).
    frame() {
      if (!node || muted) return -1;
      if (phase === 'resting' || phase === 'waking') return restingFrame();
      if (context.state !== 'running' && !heldForHide) return -1;
      return contextFrame();
    },
    play(samples, start, sounding) {
      if (!node || muted) return;
      let audible = sounding;
      for (let i = 0; !audible && i < samples.length; ++i) audible = samples[i] !== 0;
      if (audible) lastSound = now();
      soundEnd = start + samples.length;
      if (phase === 'resting' || phase === 'waking') {
        if (held.length < heldLimit) held.push({ start, samples, sounding });
        if (phase === 'resting') wakeUp();
        return;
      }
      post(start, samples, sounding);
      if (resumeTimer) queueMicrotask(resumeShown);  // after the rest of this feed's blocks
      armRest();
    },
    // 'on', 'muted' or 'unavailable'.
    status() { return phase === 'unavailable' ? 'unavailable' : muted ? 'muted' : 'on'; },
    // For the tests: where the sound stands.
    describe() { return { phase, context: context ? context.state : null, heldForHide, lastWake }; },
  };
  return audio;
}
