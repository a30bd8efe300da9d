#pragma once
// Real sound: the speaker timeline goes through a lock-free queue to a thread of its own, which
// opens the device, synthesises the timeline and keeps the device fed, with silence when
// something sounded of late; after a second of silence it stops the device and sleeps until the
// next change.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/sound_output.h"
#include "platform/audio/spsc_queue.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

struct SoundOutputStats {
  long underruns = 0;      // the device ran dry
  long droppedEvents = 0;  // the queue was full (the game pushed faster than the thread took)
  long clockJumps = 0;     // the mapping of machine time to the device was set anew
  long pauses = 0;         // the device was stopped in a silence for the thread to sleep
  long sleeps = 0;         // the thread blocked waiting for a change
  std::uint64_t samplesWritten = 0;
  double latencyMeanMs = 0;  // from a moment of machine time to the moment its sound is heard
  double latencyMaxMs = 0;
};

// Opens a device, or says in `error` why none opened.
using SinkOpener = std::function<std::unique_ptr<PcmSink>(std::string& error)>;

class StreamingSoundOutput : public SoundOutput {
 public:
  explicit StreamingSoundOutput(std::unique_ptr<PcmSink> sink);
  // The device is opened on the output's thread, so that a device whose opening hangs holds up
  // nothing else: the output is silent until it is open, and stays silent when it is not open
  // by `openDeadline` (monotonic). An opener that fails says why in the description.
  StreamingSoundOutput(SinkOpener open, Nanoseconds openDeadline);
  // Plays what was asked for to its end (the last tone with its fade) and lets the device play
  // it before closing. A device still opening under a deadline is left to itself.
  ~StreamingSoundOutput() override;

  void toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) override;
  void stopped(Cycles at, bool cut) override;
  void syncClock(Cycles now, std::int64_t monotonicNs) override;
  // Waits for the device to open, up to the deadline.
  std::string description() const override;

  SoundOutputStats stats() const;

  struct Event {
    enum Kind : std::uint8_t { change, sync } kind = change;
    std::uint16_t divisor = 0;  // 0: off
    Cycles at = 0;
    Cycles until = 0;  // a tone ends here unless another change comes first
    std::int64_t monotonicNs = 0;
  };

 private:
  // Shared by the output and its thread, which it outlives when the output gives up on it.
  struct Opening {
    std::mutex mutex;
    std::condition_variable done;
    enum { opening, open, closed } state = opening;
    bool givenUp = false;  // the deadline passed, or the output is gone
    Nanoseconds deadline = 0;
    std::string description;
  };

  void start(SinkOpener open, Nanoseconds openDeadline);
  void push(const Event& event);
  void wake();
  // Blocks until a change comes or the output stops.
  void sleep();
  void run(std::unique_ptr<PcmSink> sink);

  std::shared_ptr<Opening> opening_;
  std::atomic<bool> open_{false};
  SpscQueue<Event, 8192> queue_;
  std::atomic<bool> stopping_{false};
  // Set by the thread before it sleeps; cleared (with a futex wake) by whoever wakes it.
  std::atomic<int> asleep_{0};
  std::atomic<long> dropped_{0}, underruns_{0}, jumps_{0}, pauses_{0}, sleeps_{0};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<double> latencySumMs_{0}, latencyMaxMs_{0};
  std::atomic<long> latencyCount_{0};
  std::thread thread_;
};

}  // namespace kalbosh
