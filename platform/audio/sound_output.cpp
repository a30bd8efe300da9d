#include "platform/audio/sound_output.h"

#include "platform/audio/pcm_sink.h"
#include "platform/audio/silent_sound_output.h"
#include "platform/audio/streaming_sound_output.h"

namespace kalbosh {

std::unique_ptr<SoundOutput> openSoundOutput() {
  std::string alsaError, pulseError;
  if (auto sink = openAlsaSink(alsaError)) return std::make_unique<StreamingSoundOutput>(std::move(sink));
  if (auto sink = openPulseSink(pulseError)) return std::make_unique<StreamingSoundOutput>(std::move(sink));
  return std::make_unique<SilentSoundOutput>("none (silent): " + alsaError + "; " + pulseError);
}

}  // namespace kalbosh
