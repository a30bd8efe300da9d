// Hooks only the tests and the benchmark use, put into a page by the tests (support.js,
// openForTests) before any of the page's own scripts runs; they take hold when the page makes
// its Module, before the program starts: the first tone on a given sample phase (&firsttone=CYCLES
// in the address, to compare the sound with a stream rendered from machine time 0), the samples
// the worklet plays, its underruns and the samples it got after their time, the samples handed to
// it, the state of the sound, the page's clock, and stalls of a set length in the page's work,
// as a busy machine makes them. The worklet's part is served by the tests' server beside the
// site, at test-hooks/.
'use strict';

(function () {
  const stalls = { whenHidden: 0, afterResume: 0 };  // ms, once
  function stall(name) {
    const until = performance.now() + stalls[name];
    stalls[name] = 0;
    while (performance.now() < until);
  }
  // A browser that hides a page gives its work less of the processor: the page may hear that it
  // is hidden only after the samples handed ahead have played. This listener comes before the
  // page's own.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && stalls.whenHidden) stall('whenHidden');
  });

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
      const context = node.context, resume = context.resume;
      context.resume = function () {
        const resumed = resume.apply(context, arguments);
        if (stalls.afterResume) stall('afterResume');
        return resumed;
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
    sound.play = (samples, start, sounding) => {
      posted += samples.length;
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
      soundStatus: () => sound.status(),
      pageClock: () => page.now(),
      // The page's work stalls for `whenHidden` ms as the page is next hidden, or `afterResume`
      // ms as the audio context is next asked to run again, and not again after.
      stallOnce({ whenHidden = 0, afterResume = 0 }) {
        Object.assign(stalls, { whenHidden, afterResume });
      },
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
