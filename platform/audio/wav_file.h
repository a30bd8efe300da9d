#pragma once
// The synthesised sound of a speaker timeline as a WAV file (PCM, 16-bit mono, 48 kHz), for
// listening to a session without a sound card.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/audio/speaker_timeline.h"

namespace kalbosh {

// Gives each change of a timeline to `take`, in order of time, from the first.
using SpeakerReplay = std::function<void(const std::function<void(SpeakerChange)>& take)>;

// The sound from machine time 0 to `end` (and the fade of whatever still sounds there).
// Written whole or not at all (platform/files/output_file.h); false, with "FILE: reason" in
// `error`, when it cannot be written.
bool writeSpeakerWav(const std::filesystem::path& path, const SpeakerTimeline& timeline, Cycles end,
                     std::string& error);
// The same for a timeline too long to hold: rendered as its changes come, in memory that does
// not grow with it.
bool writeSpeakerWav(const std::filesystem::path& path, const SpeakerReplay& replay, Cycles end,
                     std::string& error);

}  // namespace kalbosh
