/*
 * Turns a sound choice into a streaming output. No device is opened here: the output receives a
 * function that opens one, together with a deadline on the monotonic clock. That function tries
 * ALSA before PulseAudio and returns null with a reason when neither opens.
 */
#include "platform/audio/sound_output.h"

#include "platform/audio/pcm_sink.h"
#include "platform/audio/streaming_sound_output.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

std::optional<SoundChoice> soundChoiceNamed(std::string_view name) {
  if (name == "auto") return SoundChoice::automatic;
  if (name == "alsa") return SoundChoice::alsa;
  if (name == "pulse") return SoundChoice::pulse;
  if (name == "none") return SoundChoice::none;
  return std::nullopt;
}

std::unique_ptr<SoundOutput> openSoundOutput(SoundChoice choice) {
  // Captures the choice by value, since the function is handed on to the output and may run after
  // this call has returned.
  auto open = [choice](std::string& error) -> std::unique_ptr<PcmSink> {
    std::string alsaError, pulseError;
    if (choice == SoundChoice::none) {
      error = "none (silent)";
      return nullptr;
    }
    if (choice != SoundChoice::pulse)
      if (auto sink = openAlsaSink(alsaError)) return sink;
    if (choice != SoundChoice::alsa)
      if (auto sink = openPulseSink(pulseError)) return sink;
    // A named device reports its own failure; automatic has tried both, so it joins both reasons.
    error = "none (silent): " + (choice == SoundChoice::alsa    ? alsaError
                                 : choice == SoundChoice::pulse ? pulseError
                                                                : alsaError + "; " + pulseError);
    return nullptr;
  };
  return std::make_unique<StreamingSoundOutput>(open, monotonicNs() + kSoundOpenDeadlineNs);
}

}  // namespace kalbosh
