#pragma once
// The window program's speaker: the shared streaming output (platform/audio) playing through
// SDL's audio, which reaches PipeWire, PulseAudio or ALSA (or a file, with SDL's disk driver);
// silence with unchanged timing where no device opens.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/sound_output.h"

namespace kalbosh {

// What the player chooses: SDL's audio where it opens (auto, the default, and sdl), or none.
enum class WindowSound { automatic, sdl, none };
std::optional<WindowSound> windowSoundNamed(std::string_view name);

// SDL's default audio device, 16-bit mono at 48 kHz; SDL's audio must be initialised. Null,
// with the reason in `error`, where it does not open.
std::unique_ptr<PcmSink> openSdlSink(std::string& error);

// Never null, and returns at once; the device opens on the output's own thread.
std::unique_ptr<SoundOutput> openWindowSound(WindowSound choice);

}  // namespace kalbosh
