#pragma once
// The terminal program's speaker: real sound where the system's sound library opens, silence
// with unchanged timing elsewhere.

#include <cstdint>
#include <memory>
#include <string>

#include "console/ports.h"

namespace kalbosh {

class SoundOutput : public Speaker {
 public:
  // Machine time `now` is happening at CLOCK_MONOTONIC time `monotonicNs`; the host says so
  // whenever it paces, so that sound follows the picture.
  virtual void syncClock(Cycles now, std::int64_t monotonicNs) = 0;
  // Which output was found, for --help: for example "ALSA (default device)" or "none (silent)".
  virtual std::string description() const = 0;
};

// Never null: a silent output where no sound library opens.
std::unique_ptr<SoundOutput> openSoundOutput();

}  // namespace kalbosh
