// Hooks only the tests and the benchmark use, put into a page by the tests (support.js,
// openForTests) before any of the page's own scripts runs; they take hold when the page makes
// its Module, before the program starts: the first tone on a given sample phase (&firsttone=CYCLES
// in the address, to compare the sound with a stream rendered from machine time 0), the samples
// the worklet plays, its underruns and the samples it got after their time, the samples handed to
// it, the state of the sound and what it did when, the page's clock, the longest its timers
// waited, and stalls of a set length in the page's work, as a busy machine makes them, or in the
// audio context's running again, as a slow audio device does. The worklet's part is served by
// the tests' server beside the site, at test-hooks/.
'use strict';

(function () {
  const stalls = { whenHidden: 0, afterResume: 0 };  // ms, once
  let resumesLate = 0;  // ms after it is asked to the audio context runs again; Infinity: never
  function stall(name) {
    const until = performance.now() + stalls[name];
    stalls[name] = 0;
    while (performance.now() < until);
    lastTick = null;  // a stall asked for is no wait for the processor
  }
  // The longest the page's timers waited beyond their time while it was shown: on a loaded
  // machine its work may wait for the processor longer than its sound is handed ahead. Watched
  // only once asked for, so that the benchmark's pages wake no more than the site's own.
  let lastTick = null, longestWait = 0, watching = false;
  function watchWaits() {
    watching = true;
    setInterval(() => {
      const t = performance.now();
      if (lastTick !== null) longestWait = Math.max(longestWait, t - lastTick - 10);
      lastTick = document.hidden ? null : t;
    }, 10);
  }
  // A browser that hides a page gives its work less of the processor: the page may hear that it
  // is hidden only after the samples handed ahead have played. This listener comes before the
  // page's own.
  document.addEventListener('visibilitychange', () => {
    lastTick = null;  // a hidden page's timers are held back on purpose
    log(document.hidden ? 'hidden' : 'shown');
    if (document.hidden && stalls.whenHidden) stall('whenHidden');
  });
  // What the sound did when, for a failing test to tell: at most a few hundred events.
  const events = [];
  function log(what) {
    if (events.length < 400) events.push(`${Math.round(performance.now())} ${what}`);
  }

  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    enumerable: true,
    get: () => module,
    set(m) {
      module = m;
      if (m && m.page && !m.page.testHooks) install(m.page);
    },
  });

  function install(page) {
    page.testHooks = true;
    const sound = page.sound;
    const params = new URLSearchParams(location.search);
    const firstTone = params.get('firsttone');
    if (firstTone && /^[0-9]+$/.test(firstTone)) page.settings.firsttone = Number(firstTone);

    sound.setup.modules.push('test-hooks/kalbosh-speaker-capture.js');
    sound.setup.processor = 'kalbosh-speaker-capture';
    let speaker = null;
    let reportWaiting = null;
    sound.setup.started = (node) => {
      speaker = node;
      // A context that runs again may hold up the page's work a while after it is asked to.
      const context = node.context, resume = context.resume, suspend = context.suspend;
      const logged = (what, promise) => {
        log(`${what} asked`);
        promise.then(() => log(`${what} done at ${Math.round(context.currentTime * context.sampleRate)}`),
                     (e) => log(`${what} failed: ${e}`));
        return promise;
      };
      context.resume = function () {
        const late = resumesLate;
        const resumed = logged('resume', late === 0 ? resume.apply(context, arguments)
                                         : new Promise((run) => { if (late < Infinity) setTimeout(run, late); }).then(() => resume.apply(context)));
        if (stalls.afterResume) stall('afterResume');
        return resumed;
      };
      context.suspend = function () { return logged('suspend', suspend.apply(context, arguments)); };
      const send = node.port.postMessage;
      node.port.postMessage = function (m, ...rest) {
        if (m && m.type !== 'play' && m.type !== 'report') log(`${m.type}${m.at !== undefined ? ` at ${m.at}` : ''}`);
        return send.call(node.port, m, ...rest);
      };
      node.port.onmessage = (e) => {
        if (e.data.type === 'report' && reportWaiting) {
          const r = reportWaiting;
          reportWaiting = null;
          r(e.data);
        }
      };
    };
    let posted = 0;
    const play = sound.play;
    let lastPlayEnd = null;
    sound.play = (samples, start, sounding) => {
      posted += samples.length;
      if (start !== lastPlayEnd) log(`play from ${start} (frame ${sound.frame()})`);
      lastPlayEnd = start + samples.length;
      play(samples, start, sounding);
    };

    // window.kalbosh is the page's once it runs: the hooks join it then.
    const hooks = {
      // From now on the worklet keeps what it plays from the first sound on; false until it runs.
      captureSound() {
        sound.gesture();
        if (speaker) speaker.port.postMessage({ type: 'capture' });
        return !!speaker;
      },
      soundPosted: () => posted,
      // {underruns, late, overlapped, captured}: the underruns so far, the samples that came
      // after their frame had played (lost) or for frames already given (cut), and the samples
      // kept; null without a worklet.
      soundReport() {
        if (!speaker) return Promise.resolve(null);
        return new Promise((resolve) => {
          reportWaiting = resolve;
          speaker.port.postMessage({ type: 'report' });
        }).then((r) => ({ underruns: r.underruns, late: r.late, overlapped: r.overlapped, captured: r.captured ? Array.from(r.captured) : null }));
      },
      soundState: () => sound.describe(),
      // The log of the page's visibility, the context's suspends and resumes, the messages to
      // the worklet and the program's samples that did not follow on from the last.
      soundEvents: () => events.slice(),
      // The longest wait of the page's timers (ms) since the last call; the first starts the watch.
      longestWait() {
        if (!watching) watchWaits();
        const w = longestWait;
        longestWait = 0;
        return w;
      },
      soundStatus: () => sound.status(),
      pageClock: () => page.now(),
      // The page's work stalls for `whenHidden` ms as the page is next hidden, or `afterResume`
      // ms as the audio context is next asked to run again, and not again after.
      stallOnce({ whenHidden = 0, afterResume = 0 }) {
        Object.assign(stalls, { whenHidden, afterResume });
      },
      // For `forMs` from now the page's work stalls `ms` every `everyMs`, as on a busy machine.
      stallNowAndThen(ms, everyMs, forMs) {
        const end = performance.now() + forMs;
        const timer = setInterval(() => {
          if (performance.now() > end) {
            clearInterval(timer);
            return;
          }
          const until = performance.now() + ms;
          while (performance.now() < until);
          lastTick = null;
        }, everyMs);
      },
      // From now on the audio context runs again only `ms` after it is asked to (null: never),
      // as a slow audio device makes it.
      resumeLate(ms) { resumesLate = ms === null ? Infinity : ms; },
      keysWaiting: () => page.keysWaiting(),
    };
    let kalbosh;
    Object.defineProperty(window, 'kalbosh', {
      configurable: true,
      enumerable: true,
      get: () => kalbosh,
      set(k) { kalbosh = Object.assign(k, hooks); },
    });
  }
})();
