// The speaker's samples at the audio clock: the program renders them a little ahead and says at
// which audio frame each block starts; this plays every sample at its frame and silence where
// there is none. Running out while the sound was meant to go on is an underrun, and counted.
'use strict';

class KalboshSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // {start, samples (Int16Array)}, in order of start
    this.sounding = false;  // the last block given says the sound goes on after it
    this.end = 0;           // the audio frame after the last sample given
    this.underruns = 0;
    this.dry = false;
    this.capture = null;    // the samples played from the first sound on, for the tests
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'play') {
        this.blocks.push({ start: m.start, samples: m.samples });
        this.sounding = m.sounding;
        this.end = m.start + m.samples.length;
      } else if (m.type === 'capture') {
        this.capture = { samples: [], started: false };
      } else if (m.type === 'report') {
        this.port.postMessage({ type: 'report', underruns: this.underruns,
                                captured: this.capture ? Int16Array.from(this.capture.samples) : null });
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const first = currentFrame;
    while (this.blocks.length && this.blocks[0].start + this.blocks[0].samples.length <= first) this.blocks.shift();
    let missing = false;
    for (let i = 0; i < out.length; ++i) {
      const frame = first + i;
      const b = this.blocks.find((b) => frame >= b.start && frame < b.start + b.samples.length);
      const s = b ? b.samples[frame - b.start] : 0;
      if (!b && this.sounding && frame >= this.end) missing = true;
      out[i] = s / 32768;
      const c = this.capture;
      if (c && b) {
        if (s !== 0) c.started = true;
        if (c.started && c.samples.length < 48000 * 120) c.samples.push(s);
      }
    }
    if (missing && !this.dry) ++this.underruns;
    this.dry = missing;
    for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
    return true;
  }
}

registerProcessor('kalbosh-speaker', KalboshSpeaker);
