// The speaker's samples at the audio clock: the program renders them a little ahead and says at
// which audio frame each block starts; this plays every sample at its frame and silence where
// there is none. Blocks come in order and never overlap (a stream started afresh starts after
// the end of the last one).
'use strict';

class KalboshSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];       // {start, samples (Int16Array)}, in order of start
    this.sounding = false;  // the last block given says the sound goes on after it
    this.end = 0;           // the audio frame after the last sample given
    this.port.onmessage = (e) => this.message(e.data);
  }

  message(m) {
    if (m.type !== 'play') return;
    let { start, samples } = m;
    if (start < this.end) {  // never so; the older samples would win
      samples = samples.subarray(Math.min(this.end - start, samples.length));
      start = this.end;
    }
    if (samples.length) this.blocks.push({ start, samples });
    this.sounding = m.sounding;
    this.end = Math.max(this.end, start + samples.length);
  }

  // The samples of a block played at frames [from, from + samples.length) (for the tests).
  played(from, samples) {}
  // A quantum was played that ran out of samples while the sound was meant to go on (or not).
  ranDry(dry) {}

  process(inputs, outputs) {
    const out = outputs[0][0];
    const first = currentFrame, last = first + out.length;
    while (this.blocks.length && this.blocks[0].start + this.blocks[0].samples.length <= first) this.blocks.shift();
    out.fill(0);
    for (const b of this.blocks) {
      if (b.start >= last) break;
      const from = Math.max(first, b.start), to = Math.min(last, b.start + b.samples.length);
      const part = b.samples.subarray(from - b.start, to - b.start);
      for (let i = 0; i < part.length; ++i) out[from - first + i] = part[i] / 32768;
      this.played(from, part);
    }
    this.ranDry(this.sounding && last > this.end);
    for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
    return true;
  }
}

globalThis.KalboshSpeaker = KalboshSpeaker;  // kalbosh-speaker-capture.js builds on it
registerProcessor('kalbosh-speaker', KalboshSpeaker);
