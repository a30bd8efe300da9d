#pragma once
// The speaker's square wave, band-limited, as 16-bit mono samples at 48 kHz.
//
// Time stays in whole timer cycles: sample n falls at n * kPitHz / kSampleRate cycles, so a
// session of any length never drifts against the timeline. The wave follows the PC's timer in
// its square-wave mode: high for the first half of the divisor, low for the second, and a new
// divisor takes effect at the next edge, so that quick changes of tone keep the phase.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/audio/speaker_timeline.h"

namespace kalbosh {

inline constexpr std::uint64_t kSampleRate = 48000;
inline constexpr int kFadeSamples = 48;  // 1 ms fade where sound starts and stops

// The machine time of sample n, rounded down, and the first sample at or after a machine time.
constexpr Cycles sampleTime(std::uint64_t n) { return n * kPitHz / kSampleRate; }
constexpr std::uint64_t firstSampleAtOrAfter(Cycles at) { return (at * kSampleRate + kPitHz - 1) / kPitHz; }

// A divisor is heard when its tone lies below half the sample rate; the others (the 29999 Hz
// rests, divisor 39, among them) are silence, not an alias.
constexpr bool audibleDivisor(std::uint16_t divisor) {
  return divisor != 0 && divisor * kSampleRate / 2 > kPitHz;
}

class SpeakerSynth {
 public:
  SpeakerSynth();

  // Changes come in order of time. One that comes too late for its time (before horizon() of the
  // last render) takes effect as soon as it can.
  void apply(SpeakerChange change);
  // The next `count` samples.
  void render(std::int16_t* out, std::size_t count);
  // render(count) needs every change before this machine time: an edge also shapes the few
  // samples before it.
  Cycles horizon(std::size_t count) const;

  Cycles time() const { return sampleTime(next_); }  // machine time of the next sample
  // Nothing sounds, nothing is fading and no change waits: a jump in time would not be heard.
  bool quiet() const;

 private:
  void generate(Cycles until);
  void change(Cycles at, std::uint16_t divisor);
  void step(Cycles at, double delta);

  std::deque<SpeakerChange> changes_;
  std::deque<std::pair<std::uint64_t, bool>> gainTargets_;  // first sample, audible
  std::vector<double> deltas_;  // band-limited steps waiting to be summed, by sample (ring)
  std::uint64_t next_ = 0;
  Cycles generated_ = 0;  // the timeline is worked off up to here

  bool waving_ = false;  // the wave runs (it keeps running while it fades out)
  int level_ = 0;        // +1 high, -1 low, 0 at rest
  Cycles nextEdge_ = 0;
  std::uint16_t waveDivisor_ = 0;
  bool wanted_ = false;   // the latest change asks for sound
  bool resting_ = false;  // the faded wave comes to rest at restAt_
  Cycles restAt_ = 0;

  double sum_ = 0;   // the wave, summed from its steps
  double dc_ = 0;    // slow average of the wave, taken off
  double gain_ = 0;  // fade in and out
  bool target_ = false;
};

// The whole sound of a timeline up to `end`, from sample 0 at machine time 0. The speaker is
// switched off at `end`, and the samples run on for its fade.
std::uint64_t synthesisedLength(Cycles end);
std::vector<std::int16_t> synthesiseSpeaker(const SpeakerTimeline& timeline, Cycles end);
// The same for long timelines: the synthesiser, primed with the timeline, to render
// synthesisedLength(end) samples in pieces.
void primeSpeakerSynth(SpeakerSynth& synth, const SpeakerTimeline& timeline, Cycles end);

}  // namespace kalbosh
