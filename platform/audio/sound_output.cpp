#include "platform/audio/sound_output.h"

#include "platform/audio/pcm_sink.h"
#include "platform/audio/streaming_sound_output.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

std::unique_ptr<SoundOutput> openSoundOutput() {
  auto open = [](std::string& error) -> std::unique_ptr<PcmSink> {
    std::string alsaError, pulseError;
    if (auto sink = openAlsaSink(alsaError)) return sink;
    if (auto sink = openPulseSink(pulseError)) return sink;
    error = "none (silent): " + alsaError + "; " + pulseError;
    return nullptr;
  };
  return std::make_unique<StreamingSoundOutput>(open, monotonicNs() + kSoundOpenDeadlineNs);
}

}  // namespace kalbosh
