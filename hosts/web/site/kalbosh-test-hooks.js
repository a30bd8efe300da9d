// Hooks only the tests and the benchmark use, loaded before the program when the address has
// ?test: the first tone on a given sample phase (&firsttone=CYCLES, to compare the sound with a
// stream rendered from machine time 0), the samples the worklet plays, its underruns, the
// samples handed to it, the state of the sound, and the page's clock.
'use strict';

(function () {
  const page = window.Module.page;
  const sound = page.sound;
  const params = new URLSearchParams(location.search);
  const firstTone = params.get('firsttone');
  if (firstTone && /^[0-9]+$/.test(firstTone)) page.settings.firsttone = Number(firstTone);

  sound.setup.modules.push('kalbosh-speaker-capture.js');
  sound.setup.processor = 'kalbosh-speaker-capture';
  let speaker = null;
  let reportWaiting = null;
  sound.setup.started = (node) => {
    speaker = node;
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

  Object.assign(window.kalbosh, {
    // From now on the worklet keeps what it plays from the first sound on; false until it runs.
    captureSound() {
      sound.gesture();
      if (speaker) speaker.port.postMessage({ type: 'capture' });
      return !!speaker;
    },
    soundPosted: () => posted,
    // {underruns, captured}: the underruns so far and the samples kept, or null without a worklet.
    soundReport() {
      if (!speaker) return Promise.resolve(null);
      return new Promise((resolve) => {
        reportWaiting = resolve;
        speaker.port.postMessage({ type: 'report' });
      }).then((r) => ({ underruns: r.underruns, captured: r.captured ? Array.from(r.captured) : null }));
    },
    soundState: () => sound.describe(),
    soundStatus: () => sound.status(),
    pageClock: () => page.now(),
    keysWaiting: () => page.keysWaiting(),
  });
})();
