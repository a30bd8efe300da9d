#pragma once
// The speaker's changes that the synthesiser has not been given yet, in machine time, and the
// end of the last tone given; handed over through the sound clock as rendering reaches them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/audio/sound_clock.h"
#include "platform/audio/speaker_synth.h"

namespace kalbosh {

class PendingChanges {
 public:
  // From `at` the speaker sounds `divisor` (0: off) until `until`, unless another change comes first.
  void add(Cycles at, std::uint16_t divisor, Cycles until) { changes_.push_back({at, until, divisor}); }
  // No change waits and no tone is still to end.
  bool empty() const { return changes_.empty() && !toneEnds_; }
  void clear();
  // Forgets the oldest changes but the latest `count`.
  void keepLatest(std::size_t count);
  // The machine time of the next change, the end of a tone among them.
  std::optional<std::int64_t> nextChange() const;
  // Gives `synth` what rendering `block` more samples needs, placed by `clock` (anchored).
  void handOver(SpeakerSynth& synth, SoundClock& clock, std::size_t block);

 private:
  struct Change {
    Cycles at, until;
    std::uint16_t divisor;
  };
  std::deque<Change> changes_;
  bool toneEnds_ = false;  // the last tone given ends at toneEnd_ unless a change comes before
  Cycles toneEnd_ = 0;
};

}  // namespace kalbosh
