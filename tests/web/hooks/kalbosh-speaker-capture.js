// For the tests: the speaker that also keeps what it plays from the first sound on (at most two
// minutes), counts the times it ran out of samples while the sound was meant to go on, the
// samples that came for frames already played (their sound is lost) and those that came for
// frames already given (cut off).
'use strict';

class KalboshSpeakerCapture extends globalThis.KalboshSpeaker {
  constructor() {
    super();
    this.underruns = 0;
    this.dry = false;
    this.late = 0;
    this.overlapped = 0;
    this.capture = null;  // {samples, started}
  }

  message(m) {
    if (m.type === 'capture') {
      this.capture = { samples: [], started: false };
    } else if (m.type === 'report') {
      this.port.postMessage({ type: 'report', underruns: this.underruns, late: this.late, overlapped: this.overlapped,
                              captured: this.capture ? Int16Array.from(this.capture.samples) : null });
    } else {
      if (m.type === 'play' && m.start < this.end) this.overlapped += Math.min(this.end - m.start, m.samples.length);
      super.message(m);
    }
  }

  // A block's frames that had played before it came are lost: counted as its first quantum plays.
  process(inputs, outputs) {
    for (const b of this.blocks) {
      if (b.seen) continue;
      b.seen = true;
      if (b.start < currentFrame) this.late += Math.min(currentFrame - b.start, b.samples.length);
    }
    return super.process(inputs, outputs);
  }

  played(from, samples) {
    const c = this.capture;
    if (!c) return;
    for (const s of samples) {
      if (s !== 0) c.started = true;
      if (c.started && c.samples.length < sampleRate * 120) c.samples.push(s);
    }
  }

  ranDry(dry) {
    if (dry && !this.dry) ++this.underruns;
    this.dry = dry;
  }
}

registerProcessor('kalbosh-speaker-capture', KalboshSpeakerCapture);
