// Temporary: a silent speaker until the sound layer is merged.
#include "platform/audio/sound_output.h"

namespace kalbosh {
namespace {
struct SilentStandIn : SoundOutput {
  void toneStarted(Cycles, std::uint16_t, std::uint16_t) override {}
  void stopped(Cycles, bool) override {}
  void syncClock(Cycles, std::int64_t) override {}
  std::string description() const override { return "none (silent)"; }
};
}  // namespace
std::unique_ptr<SoundOutput> openSoundOutput() { return std::make_unique<SilentStandIn>(); }
}  // namespace kalbosh
