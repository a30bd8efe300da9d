// For the tests: the speaker that also keeps what it plays from the first sound on (at most two
// minutes), counts the times it ran out of samples while the sound was meant to go on and did
// not go on from the sample where it stopped (a hole in the sound: a sound held while the page
// is hidden, which goes on where it stopped, has none), the samples that came for frames already
// played (their sound is lost) and those that came for frames already given (cut off).
'use strict';

class KalboshSpeakerCapture extends globalThis.KalboshSpeaker {
  constructor() {
    super();
    this.underruns = 0;
    this.dry = false;
    this.stoppedAt = null;  // ran out of samples at this frame, the sound meant to go on
    this.late = 0;
    this.overlapped = 0;
    this.capture = null;  // {samples, started}
  }

  message(m) {
    if (m.type === 'capture') {
      this.capture = { samples: [], started: false };
    } else if (m.type === 'report') {
      const stillDry = this.stoppedAt !== null && this.sounding ? 1 : 0;
      this.port.postMessage({ type: 'report', underruns: this.underruns + stillDry, late: this.late, overlapped: this.overlapped,
                              captured: this.capture ? Int16Array.from(this.capture.samples) : null });
    } else {
      const start = m.start + this.shift;
      if (m.type === 'play' && start < this.end) this.overlapped += Math.min(this.end - start, m.samples.length);
      super.message(m);
    }
  }

  // A block's frames that had played before it came are lost: counted as its first quantum plays.
  process(inputs, outputs) {
    for (const b of this.holding ? [] : this.blocks) {
      if (b.seen) continue;
      b.seen = true;
      if (b.start < currentFrame) this.late += Math.min(currentFrame - b.start, b.samples.length);
    }
    return super.process(inputs, outputs);
  }

  goOn(at) {
    const shift = this.shift;
    super.goOn(at);
    if (this.stoppedAt !== null) this.stoppedAt += this.shift - shift;
  }

  played(from, samples) {
    if (this.stoppedAt !== null && samples.length) {
      if (from !== this.stoppedAt) ++this.underruns;
      this.stoppedAt = null;
    }
    const c = this.capture;
    if (!c) return;
    for (const s of samples) {
      if (s !== 0) c.started = true;
      if (c.started && c.samples.length < sampleRate * 120) c.samples.push(s);
    }
  }

  ranDry(dry) {
    if (dry && !this.dry && this.stoppedAt === null) this.stoppedAt = this.end;
    this.dry = dry;
  }
}

registerProcessor('kalbosh-speaker-capture', KalboshSpeakerCapture);
