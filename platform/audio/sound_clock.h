#pragma once
// Where machine time falls in a stream of sound. The stream is frames at kSampleRate with a time
// of its own in timer cycles (frame n at sampleTime(n)); the device says how much it still holds
// (or nothing), the host says when machine time happens, and the clock maps machine time onto
// the stream: set once the device runs, moved afterwards only where the move is not heard.
//
// It knows no device and reads no clock: every moment comes in as a parameter, on one timeline
// of nanoseconds (the monotonic clock, or an audio context's time).

#include <cstdint>
#include <optional>

#include "console/machine_time.h"
#include "platform/audio/recent_extreme.h"
#include "platform/audio/speaker_synth.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

// How long `frames` frames of the stream last.
inline Nanoseconds framesNs(std::int64_t frames) { return framesToNs(frames, std::int64_t(kSampleRate)); }

// The mapping is moved while nothing sounds only when it is off by more than this...
inline constexpr std::int64_t kQuietSlackCycles = kPitHz * 2 / 1000;
// ... and only in a silence that has lasted this long (or the one before the first sound): the
// short silences between tones, the rests among them, carry the rhythm.
inline constexpr std::int64_t kCatchUpSilenceFrames = std::int64_t(kSampleRate) / 2;
// A change that comes later than this for its time moves the mapping, so that the tone it starts
// keeps its length and the ones after it their rhythm; a little lateness is only rounded away.
inline constexpr std::int64_t kLateSlackCycles = kPitHz / 10000;
// A device that reports no position (a null device, a file) is taken to play from the moment
// the stream starts, at exactly the frame rate by the clock, whatever rendering costs; only a
// feeder held up for longer than this finds it run dry and started afresh.
inline constexpr Nanoseconds kVirtualRunDryNs = 250'000'000;

class SoundClock {
 public:
  // Machine time is heard at least `nominalLatency` after it happens; `margin` is what the
  // latency holds beyond the frames waiting in the device (the block being rendered, the frames
  // an edge shapes before it, the changes' slack). A device that reports no position starts
  // hearing frame 0 at `streamStart`.
  SoundClock(Nanoseconds nominalLatency, Nanoseconds margin, Nanoseconds streamStart);

  // The device at `now`: `written` frames handed to it so far, `queued` of them not yet heard
  // (0: it does not say), `underruns` the times it has run dry so far.
  void observeDevice(Nanoseconds now, std::int64_t written, long queued, long underruns);
  // The device was stopped on purpose after `written` frames and starts afresh at `now` with
  // them: whatever was learnt of its position is stale.
  void restarted(Nanoseconds now, std::int64_t written);
  // When frame `frame` of the stream is heard.
  Nanoseconds heardAt(std::int64_t frame) const;

  // The host: machine time `machine` is happening at `real` (it says so a little late).
  void sync(Cycles machine, Nanoseconds real);

  // Before frames are rendered from frame `written` on, which lies at stream time `streamTime`:
  // sets the mapping at the first call after a sync, and later moves it to real time in a long
  // silence, but forward not past `nextChange`, the machine time of the next change known.
  // `quiet`: nothing sounds, nothing fades, no change waits.
  void settle(Nanoseconds now, std::int64_t written, Cycles streamTime, bool quiet,
              std::optional<std::int64_t> nextChange);
  bool anchored() const { return anchored_; }
  // The host has said when machine time happens, so the mapping can be set.
  bool synced() const { return originNs_.any(); }
  // The machine time at stream time `streamTime`.
  std::int64_t machineTime(Cycles streamTime) const { return std::int64_t(streamTime) + offset_; }
  // The stream time for a change at machine time `at`, where the stream takes changes from
  // stream time `earliest` on. One too late for that moves the mapping: the sound before it
  // lasts longer (it was not known to end), the one it starts keeps its length.
  Cycles place(std::int64_t at, Cycles earliest);
  // `frames` more were rendered; `quiet`: nothing sounded at their end.
  void rendered(std::int64_t frames, bool quiet);

  // How long after it happened the machine time at `streamTime` is heard, when frame `written`
  // lies there. Anchored only.
  Nanoseconds latency(std::int64_t written, Cycles streamTime) const;
  // How often the mapping was set anew after anchoring.
  long jumps() const { return jumps_; }
  // Keeps the mapping at `phase` plus a multiple of `cycles` (default 1), moving it later rather
  // than earlier, from now on: with `cycles` kPitHz / 2 (the sample phases repeat after that at
  // 48 kHz) machine time `phase` falls on the same sample phase as machine time 0 in a stream
  // that starts there. For comparing a stream with a rendered file.
  void alignTo(std::int64_t cycles, std::int64_t phase);

 private:
  Nanoseconds startNs() const { return reports_ ? deviceStartNs_.value() : virtualStartNs_; }
  std::int64_t onGrid(std::int64_t offset) const;

  Nanoseconds nominalLatency_, margin_;
  // Where machine time 0 lies on the clock. Each sync says so a little late (the host wakes late
  // from its sleeps), so the earliest of the recent ones is the best guess.
  RecentExtreme<32> originNs_{true};
  // Where frame 0 of the stream is heard, for devices that report their delay: the earliest of
  // the recent readings (a device's position moves in steps, late).
  RecentExtreme<64> deviceStartNs_{true};
  RecentExtreme<64> aheadMost_{false};  // how far ahead of its sound a block was rendered, the most of late
  bool reports_ = false;                // the device tells its delay
  Nanoseconds virtualStartNs_;
  long underruns_ = 0;
  bool anchored_ = false;
  std::int64_t offset_ = 0;                         // machine time = stream time + offset
  std::int64_t silentFor_ = kCatchUpSilenceFrames;  // frames rendered since the last sound
  long jumps_ = 0;
  std::int64_t grid_ = 1, phase_ = 0;
};

}  // namespace kalbosh
