// The speaker's samples at the audio clock: the program renders them a little ahead and says at
// which audio frame each block starts; this plays every sample at its frame and silence where
// there is none. Blocks come in order and never overlap (a stream started afresh starts after
// the end of the last one). While the page is hidden the sound holds: from `hold` on nothing
// plays and nothing is dropped, and at `go` the sound goes on from where it stopped, at the
// frame asked for. Only this knows that frame: the context's time as the page reads it may lag
// what has been played by a few quanta.
'use strict';

class KalboshSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];       // {start, samples (Int16Array)}, in order of start
    this.sounding = false;  // the last block given says the sound goes on after it
    this.end = 0;           // the audio frame after the last sample given
    this.next = 0;          // the audio frame after the last quantum played
    this.holding = false;
    this.stop = 0;          // held: the audio frame where the sound stopped
    this.shift = 0;         // what the page calls frame f plays at audio frame f + shift
    this.port.onmessage = (e) => this.message(e.data);
  }

  message(m) {
    if (m.type === 'hold') {
      // The sound stopped where the context did, or where the samples given ran out while it
      // was meant to go on.
      this.holding = true;
      this.stop = this.sounding ? Math.min(this.next, this.end) : this.next;
    }
    if (m.type === 'go') this.goOn(m.at);
    if (m.type !== 'play') return;
    let { samples } = m, start = m.start + this.shift;
    if (start < this.end) {  // never so; the older samples would win
      samples = samples.subarray(Math.min(this.end - start, samples.length));
      start = this.end;
    }
    if (samples.length) this.blocks.push({ start, samples });
    this.sounding = m.sounding;
    this.end = Math.max(this.end, start + samples.length);
  }

  // The held sound plays on from where it stopped at audio frame `at`.
  goOn(at) {
    const stop = this.stop, by = at - stop;
    this.blocks = this.blocks.filter((b) => b.start + b.samples.length > stop);
    for (const b of this.blocks) {
      if (b.start < stop) {  // played up to the stop
        b.samples = b.samples.subarray(stop - b.start);
        b.start = stop;
      }
      b.start += by;
    }
    this.end += by;
    this.shift += by;
    this.holding = false;
    this.port.postMessage({ type: 'went', shift: this.shift });
  }

  // The samples of a block played at frames [from, from + samples.length) (for the tests).
  played(from, samples) {}
  // A quantum was played that ran out of samples while the sound was meant to go on (or not).
  ranDry(dry) {}

  process(inputs, outputs) {
    const out = outputs[0][0];
    const first = currentFrame, last = first + out.length;
    out.fill(0);
    if (this.holding) {
      this.ranDry(false);
      for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
      return true;
    }
    while (this.blocks.length && this.blocks[0].start + this.blocks[0].samples.length <= first) this.blocks.shift();
    for (const b of this.blocks) {
      if (b.start >= last) break;
      const from = Math.max(first, b.start), to = Math.min(last, b.start + b.samples.length);
      const part = b.samples.subarray(from - b.start, to - b.start);
      for (let i = 0; i < part.length; ++i) out[from - first + i] = part[i] / 32768;
      this.played(from, part);
    }
    this.ranDry(this.sounding && last > this.end);
    this.next = last;
    for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
    return true;
  }
}

globalThis.KalboshSpeaker = KalboshSpeaker;  // kalbosh-speaker-capture.js builds on it
registerProcessor('kalbosh-speaker', KalboshSpeaker);
