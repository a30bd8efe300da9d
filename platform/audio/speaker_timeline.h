#pragma once
// The speaker's state over machine time, as the sound layer consumes it.

#include <cstdint>
#include <vector>

#include "console/machine_time.h"

namespace kalbosh {

// From `at` on the speaker sounds at 1193182 / divisor Hz; divisor 0 means off.
struct SpeakerChange {
  Cycles at = 0;
  std::uint16_t divisor = 0;
};

using SpeakerTimeline = std::vector<SpeakerChange>;

}  // namespace kalbosh
