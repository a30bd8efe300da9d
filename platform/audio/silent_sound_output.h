#pragma once
// No sound: the speaker's changes are dropped; the program's timing does not depend on sound.

#include <string>
#include <utility>

#include "platform/audio/sound_output.h"

namespace kalbosh {

class SilentSoundOutput : public SoundOutput {
 public:
  explicit SilentSoundOutput(std::string description) : description_(std::move(description)) {}
  void toneStarted(Cycles, std::uint16_t, std::uint16_t) override {}
  void stopped(Cycles, bool) override {}
  void syncClock(Cycles, std::int64_t) override {}
  std::string description() const override { return description_; }

 private:
  std::string description_;
};

}  // namespace kalbosh
