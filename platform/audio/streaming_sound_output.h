#pragma once
// Real sound: the speaker timeline goes through a lock-free queue to a thread of its own, which
// synthesises it and keeps the device fed, with silence when nothing sounds.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/sound_output.h"
#include "platform/audio/spsc_queue.h"

namespace kalbosh {

struct SoundOutputStats {
  long underruns = 0;      // the device ran dry
  long droppedEvents = 0;  // the queue was full (the game pushed faster than the thread took)
  long clockJumps = 0;     // the mapping of machine time to the device was set anew
  std::uint64_t samplesWritten = 0;
  double latencyMeanMs = 0;  // from a moment of machine time to the moment its sound is heard
  double latencyMaxMs = 0;
};

class StreamingSoundOutput : public SoundOutput {
 public:
  explicit StreamingSoundOutput(std::unique_ptr<PcmSink> sink);
  // Fades out what still sounds and lets the device play it before closing.
  ~StreamingSoundOutput() override;

  void toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) override;
  void stopped(Cycles at, bool cut) override;
  void syncClock(Cycles now, std::int64_t monotonicNs) override;
  std::string description() const override { return description_; }

  SoundOutputStats stats() const;

  struct Event {
    enum Kind : std::uint8_t { change, sync } kind = change;
    std::uint16_t divisor = 0;  // 0: off
    Cycles at = 0;
    Cycles until = 0;  // a tone ends here unless another change comes first
    std::int64_t monotonicNs = 0;
  };

 private:
  void push(const Event& event);
  void run();

  std::unique_ptr<PcmSink> sink_;
  std::string description_;
  SpscQueue<Event, 8192> queue_;
  std::atomic<bool> stopping_{false};
  std::atomic<long> dropped_{0}, underruns_{0}, jumps_{0};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<double> latencySumMs_{0}, latencyMaxMs_{0};
  std::atomic<long> latencyCount_{0};
  std::thread thread_;
};

}  // namespace kalbosh
