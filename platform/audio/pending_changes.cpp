/*
 * Holds speaker changes in a queue and releases them just before the samples they affect are
 * rendered. handOver takes them from the front, so they must be added in time order. Each change
 * given arms its own tone's end, which goes out as divisor 0 unless another change comes first.
 */
#include "platform/audio/pending_changes.h"

#include <algorithm>

namespace kalbosh {

void PendingChanges::clear() {
  changes_.clear();
  toneEnds_ = false;
}

void PendingChanges::keepLatest(std::size_t count) {
  while (changes_.size() > count) changes_.pop_front();
}

std::optional<std::int64_t> PendingChanges::nextChange() const {
  std::optional<std::int64_t> next;
  if (!changes_.empty()) next = std::int64_t(changes_.front().at);
  if (toneEnds_) next = std::min(next.value_or(std::int64_t(toneEnd_)), std::int64_t(toneEnd_));
  return next;
}

void PendingChanges::handOver(SpeakerSynth& synth, SoundClock& clock, std::size_t block) {
  auto give = [&](std::int64_t at, std::uint16_t divisor) {
    synth.apply({clock.place(at, synth.horizon(0)), divisor});
  };
  // A late change moves the mapping, and with it the horizon.
  auto horizon = [&] { return clock.machineTime(synth.horizon(block)); };
  while (!changes_.empty() && std::int64_t(changes_.front().at) < horizon()) {
    const Change c = changes_.front();
    // With a tone ending at 100, a change at 150 is preceded by an off at 100; a change at 100 or
    // earlier replaces the tone with no off between.
    if (toneEnds_ && c.at > toneEnd_) give(std::int64_t(toneEnd_), 0);
    give(std::int64_t(c.at), c.divisor);
    toneEnds_ = c.divisor != 0;
    toneEnd_ = c.until;
    changes_.pop_front();
  }
  if (toneEnds_ && std::int64_t(toneEnd_) < horizon()) {
    give(std::int64_t(toneEnd_), 0);
    toneEnds_ = false;
  }
}

}  // namespace kalbosh
