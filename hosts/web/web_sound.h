#pragma once
// The speaker in a browser page: the synthesiser renders, on the program's own thread, up to a
// little ahead of what the page's audio is playing, and hands the samples to the audio worklet
// (site/kalbosh-speaker.js), which plays each at the frame of the audio clock it is meant for.
// Machine time is mapped onto that stream by the sound clock, as for the terminal's device.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/pending_changes.h"
#include "platform/audio/sound_clock.h"
#include "platform/audio/speaker_synth.h"

namespace kalbosh {

// How far ahead of the audio clock the samples are rendered: the program wakes from its sleeps
// well within it while anything sounds.
inline constexpr std::int64_t kWebLeadFrames = std::int64_t(kSampleRate) * 80 / 1000;
// While sound is about, the program's sleeps last at most this long, to keep the lead.
inline constexpr double kWebFeedMs = 16;

class WebSound {
 public:
  // `firstToneAt` (tests): the first change sounds on the sample phase it has at that machine
  // time in a stream from machine time 0, such as kalbosh-headless writes.
  explicit WebSound(std::optional<Cycles> firstToneAt);

  void change(Cycles at, std::uint16_t divisor, Cycles until);
  // Machine time `machine` is due at page time `realMs`.
  void sync(Cycles machine, double realMs);
  // Renders what the audio needs by now; changes that come while the audio is stopped (before
  // a gesture, muted) are silent.
  void feed();
  // Something sounds, or has just stopped: the program must wake to feed() every kWebFeedMs.
  bool busy() const;
  // Under 10 ms is left to play: a feed() cannot wait for the program's next sleep.
  bool runningLow() const;

 private:
  void restart(std::int64_t audioFrame);

  SpeakerSynth synth_;
  SoundClock clock_;
  PendingChanges pending_;
  bool running_ = false;   // the audio clock ran at the last feed()
  std::int64_t base_ = 0;  // frame n of the stream plays at audio frame base_ + n
  std::int64_t written_ = 0;
  long restarts_ = 0;          // the stream started afresh (the audio ran out of samples)
  std::int64_t quietFor_ = 0;  // frames rendered since anything sounded
  std::vector<std::int16_t> samples_;
  std::optional<Cycles> firstToneAt_;
};

}  // namespace kalbosh
