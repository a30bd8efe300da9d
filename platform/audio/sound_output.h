#pragma once
// The terminal program's speaker: real sound where the system's sound library opens, silence
// with unchanged timing elsewhere.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.h"

namespace kalbosh {

class SoundOutput : public Speaker {
 public:
  // Machine time `now` is happening at CLOCK_MONOTONIC time `monotonicNs`; the host says so
  // whenever it paces, so that sound follows the picture.
  virtual void syncClock(Cycles now, std::int64_t monotonicNs) = 0;
  // Which output was found, for --help: for example "ALSA (default device)" or "none (silent)".
  // May wait for the device to open, up to its deadline.
  virtual std::string description() const = 0;
};

// How long the sound device may take to open; the output stays silent if it takes longer.
inline constexpr std::int64_t kSoundOpenDeadlineNs = 2'000'000'000;

// The output a player chooses: the first of ALSA and PulseAudio that opens, one of them only,
// or none at all (silence, with the timing unchanged).
enum class SoundChoice { automatic, alsa, pulse, none };

// The choice named "auto", "alsa", "pulse" or "none"; nothing for any other name.
std::optional<SoundChoice> soundChoiceNamed(std::string_view name);

// Never null, and returns at once: the device opens on the output's own thread, and what is
// played meanwhile is heard once it is open; silent for good where no sound library or device
// opens in time. With
// SoundChoice::none no sound library is loaded.
std::unique_ptr<SoundOutput> openSoundOutput(SoundChoice choice = SoundChoice::automatic);

}  // namespace kalbosh
