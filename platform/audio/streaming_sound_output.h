#pragma once
// Real sound: the speaker timeline goes through a lock-free queue to a thread of its own, which
// opens the device, synthesises the timeline and keeps the device fed, with silence when
// something sounded of late. It pauses the device a fifth of a second by the clock after its open
// (the warm-up: a device that takes nothing for longer, as a sound server starting, is paused as
// soon as it takes its first buffer) until the first sound, and after a second of silence once
// something has sounded; then it sleeps until the next change, which starts the device afresh (a
// buffer of silence first) and restarts the clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/sound_output.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

struct SoundOutputStats {
  long underruns = 0;      // the device ran dry
  long droppedEvents = 0;  // the queue was full (the game pushed faster than the thread took)
  long clockJumps = 0;     // the mapping of machine time to the device was set anew
  long pauses = 0;         // the device was stopped in a silence for the thread to sleep
  long sleeps = 0;         // the thread went to sleep waiting for a change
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
  // nothing else. What is asked for while it opens is kept and played once it is open (late,
  // but whole); the output stays silent when the device is not open by `openDeadline`
  // (monotonic). An opener that fails says why in the description.
  StreamingSoundOutput(SinkOpener open, Nanoseconds openDeadline);
  // Waits for a device still opening, up to its deadline; then plays what was asked for to its
  // end (the last tone with its fade) and lets the device play it before closing. A device that
  // stops taking samples is left to its thread about a second after the last tone's end.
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
  // All that the thread touches, which it shares with the output: a thread left behind in a
  // device that takes nothing more outlives the output and touches nothing of it.
  struct Shared;

  void start(SinkOpener open, Nanoseconds openDeadline);
  void push(const Event& event);
  // Waits, holding `lock` on the shared record, until the device's open is decided, at most to
  // its deadline; one still opening then is given up on and stays deaf if its open ever returns.
  // Whether the device is open (or its open failed) rather than given up on.
  bool awaitOpen(std::unique_lock<std::mutex>& lock) const;
  // When the close gives up on the thread: about a second after the last tone asked for ends.
  Nanoseconds closeDeadline(Nanoseconds now) const;

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  // The game's side: the end of the last tone asked for, and the latest sync, to place it.
  Cycles toneEnd_ = 0;
  Cycles syncedAt_ = 0;
  std::int64_t syncedNs_ = 0;
  bool synced_ = false;
};

}  // namespace kalbosh
