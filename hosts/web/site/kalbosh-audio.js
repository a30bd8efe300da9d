// The page's sound: an AudioContext at the program's frame rate, started by the first gesture,
// and the speaker's worklet (kalbosh-speaker.js), which the program feeds through frame() and
// play(). Without audio (no AudioContext, no AudioWorklet outside a secure context, a context
// that cannot be made, a worklet file that does not load) the game plays silently.
//
// The context rests: a second after the last sound it is suspended, and the program's next
// samples wake it. Meanwhile the frames reported go on with the page's clock, as if the device
// played silence, so the program sees no difference; its samples come 80 ms ahead, time for
// the context to wake before they are due. While the page is hidden the context is suspended
// and the frames stand still, with the page's clock. The two stop together, where the sound
// stopped: where the context was suspended (a little after the page was hidden, the later on a
// busy machine), or earlier where the samples handed ran out (a browser that hides a page first
// gives its work less of the processor, so the program may not feed it again before the page
// hears that it is hidden); the page's clock is told. When the page is shown the worklet holds
// the rest of the sound while the context wakes, which may keep the page's own work waiting a
// long while on a busy machine; once it runs the sound goes on, from the sample where it
// stopped, a little later, and so does the page's clock.
'use strict';

// `now`: the page's clock in milliseconds; `playedOn(ms)`: the sound went on this long after the
// page was hidden (less than 0: it had stopped before); `feedNow()`: let the program hand the
// samples due next.
function KalboshAudio(now, playedOn, feedNow) {
  const restAfterMs = 1000;
  const heldLimit = 64;      // blocks kept while the context wakes
  const goOnAfterMs = 100;   // a shown page's sound goes on this long after the context runs again
  // A shown page's clock goes on by then whatever the context does. A context may take over a
  // second to run again (a busy machine, a phone's audio waking), and the clock that went on
  // without it would have the sound join where the clock had got to, a tone cut.
  const releaseAfterMs = 3000;
  const quantum = 128;       // the frames a context renders at a time
  const Context = window.AudioContext || window.webkitAudioContext;
  // The worklet modules and the processor to make; the test hooks change them.
  const setup = { modules: ['kalbosh-speaker.js'], processor: 'kalbosh-speaker', started: null };
  let rate = 0;  // frames a second, from the program
  let context = null, node = null;
  // off (no context yet) | starting | running | resting | waking | unavailable
  let phase = Context && typeof AudioWorkletNode === 'function' ? 'off' : 'unavailable';
  let gestured = false, muted = false, hidden = false;
  let heldForHide = false;  // suspended because the page is hidden, until the sound goes on
  let heldFrame = null;     // held: the frame where the sound stopped, once the context has
  let heldClock = 0;        // and the page's clock then
  let goneAt = 0;           // performance.now() when the sound that went on plays its first frame
  let going = null;         // shown and held: {ready, released} until the sound goes on
  let offset = 0;           // the program's audio frame = the worklet's frame + offset
  let shift = 0;            // the worklet's frame f plays at the context's frame f + shift
  let restFrame = 0, restAt = 0;  // resting: frame restFrame was at restAt on the page's clock
  let lastSound = 0;        // the page's clock when the last block with sound came
  let soundEnd = 0;         // the frame after the last sample handed
  let sounding = false;     // the last block handed says the sound goes on after it
  let held = [];            // blocks handed while the context wakes
  let restTimer = 0;

  const ignore = () => {};
  function restingFrame() { return restFrame + Math.round(((now() - restAt) * rate) / 1000); }
  function contextFrame() { return Math.round(context.currentTime * rate) - shift + offset; }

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
      node.port.addEventListener('message', (e) => {
        if (e.data.type === 'went') shift = e.data.shift;
      });
      node.port.start();
      if (setup.started) setup.started(node);
      phase = 'running';
      if (hidden && !muted) hold();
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
      offset = frame - (Math.round(context.currentTime * rate) - shift);
      phase = 'running';
      for (const b of held) post(b.start, b.samples, b.sounding);
      held = [];
      if (hidden) hold();
      armRest();
    }, ignore);  // it stays waking: the next gesture asks again
  }

  // The page is hidden: the context is suspended, and the sound and the page's clock stop where
  // the sound stopped.
  function hold() {
    heldForHide = true;
    heldFrame = null;
    const from = contextFrame();
    const suspended = () => {
      if (!heldForHide || heldFrame !== null) return;
      const at = contextFrame();
      heldFrame = sounding ? Math.min(at, soundEnd) : at;
      if (heldFrame !== from) playedOn(((heldFrame - from) * 1000) / rate);
      heldClock = now();
      node.port.postMessage({ type: 'hold' });
      // The samples for when the sound goes on, handed now: once the page is shown its work may
      // wait behind the context's waking.
      if (sounding) feedNow();
      if (going) goOn();
    };
    context.suspend().then(suspended, suspended);
  }

  // Shown: the clock goes on (`ready(ms)`: after ms) with the sound, or without it by releaseAfterMs.
  function show(ready) {
    const g = { ready, released: false };
    going = g;
    setTimeout(() => {
      if (going !== g || g.released) return;
      g.released = true;
      ready(0);
    }, releaseAfterMs);
    if (heldFrame !== null) goOn();
  }

  function goOn() {
    const g = going;
    context.resume().then(() => {
      if (going !== g || hidden || muted) return;
      going = null;
      // The sound goes on where it stopped goOnAfterMs from now: time for the page's work held
      // up while the context woke. A clock that went on without the sound leads it.
      const at = Math.round(context.currentTime * rate) +
                 Math.round(((g.released ? heldClock - now() : goOnAfterMs) * rate) / 1000);
      node.port.postMessage({ type: 'go', at });
      shift = at - (heldFrame - offset);  // as the worklet will tell
      heldForHide = false;
      goneAt = g.released ? 0 : performance.now() + goOnAfterMs;
      if (!g.released) g.ready(goOnAfterMs);
      armRest();
    }, () => {
      if (going === g && !g.released) {
        g.released = true;
        g.ready(0);
      }
    });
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
      } else if (!muted && going && heldFrame !== null) goOn();  // a resume the browser refused without one
    },
    mute(on) {
      muted = on;
      if (context) {
        if (on) {
          sounding = false;  // the program's sound stops with it
          context.suspend().catch(ignore);
          if (going && !going.released) {  // a shown page's clock waits for no sound
            going.released = true;
            going.ready(0);
          }
        } else if (heldForHide && !hidden) {
          // Shown while muted: the sound goes on where the page's clock has got to.
          if (!going) going = { ready: ignore, released: true };
          if (heldFrame !== null) goOn();
        } else if (phase === 'running' && !heldForHide) {
          if (hidden && node) hold();
          else {
            context.resume().catch(ignore);
            armRest();
          }
        }
      }
      audio.onStatus();
    },
    // The page hidden, or shown (`ready(ms)`: the page's clock goes on in ms, with the sound).
    hide(on, ready = ignore) {
      hidden = on;
      if (on) {
        if (going) {  // hidden again before the sound went on: it stays held
          if (going.released && heldFrame !== null) {
            heldFrame += Math.round(((now() - heldClock) * rate) / 1000);
            heldClock = now();
          }
          going = null;
          if (context) context.suspend().catch(ignore);
        } else if (node && !muted && phase === 'running' && !heldForHide) hold();
      } else if (node && !muted && heldForHide) show(ready);
      else ready(0);
    },
    // The audio frame the worklet plays next, in the program's count, or -1 while no sound is
    // heard (none yet, muted, unavailable, or a context the browser holds).
    frame() {
      if (!node || muted) return -1;
      if (phase === 'resting' || phase === 'waking') return restingFrame();
      if (heldForHide && heldFrame === null) return contextFrame();
      // Held, and until the sound goes on, the frame where it stopped, standing still with the
      // page's clock; less a quantum, which the program leaves to the worklet, so that its
      // samples go on from there.
      if (heldForHide || performance.now() < goneAt) return heldFrame - quantum;
      if (context.state !== 'running') return -1;
      return contextFrame();
    },
    play(samples, start, goesOn) {
      if (!node || muted) return;
      let audible = goesOn;
      for (let i = 0; !audible && i < samples.length; ++i) audible = samples[i] !== 0;
      if (audible) lastSound = now();
      soundEnd = start + samples.length;
      sounding = goesOn;
      if (phase === 'resting' || phase === 'waking') {
        if (held.length < heldLimit) held.push({ start, samples, sounding: goesOn });
        if (phase === 'resting') wakeUp();
        return;
      }
      post(start, samples, goesOn);
      armRest();
    },
    // 'on', 'muted' or 'unavailable'.
    status() { return phase === 'unavailable' ? 'unavailable' : muted ? 'muted' : 'on'; },
    // For the tests: where the sound stands.
    describe() { return { phase, context: context ? context.state : null, heldForHide, lastWake }; },
  };
  return audio;
}
