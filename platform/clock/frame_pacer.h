#pragma once
// A paced host's side of the Host port: machine time against the monotonic clock, the keys read
// with the moment each arrived, handed over at the frame a paced run reaches that moment, and
// the sleeps through frames that show nothing new (quiet_sleep.h). The host brings its own
// waiting (its input, its signals) and says when it read a key and when a frame changed.

#include <functional>
#include <vector>

#include "console/machine_time.h"
#include "console/pc_key.h"
#include "platform/clock/pace_clock.h"
#include "platform/clock/quiet_sleep.h"

namespace kalbosh {

class FramePacer {
 public:
  // Waits until the monotonic moment `deadline`, or, with `untilKey`, until keysWaiting(); hands
  // every key it reads meanwhile to keyRead().
  using Wait = std::function<void(Nanoseconds deadline, bool untilKey)>;

  // `paced` (may be empty) hears of every pacing, from reached() and idle().
  FramePacer(PaceListener paced, Wait wait) : paced_(std::move(paced)), wait_(std::move(wait)) {}

  // A key read at monotonic time `at`.
  void keyRead(const PcKey& key, Nanoseconds at) { keys_.push_back({key, at}); }
  bool keysWaiting() const { return !keys_.empty(); }
  // Keys read up to `at` go to the program at its next collect, whatever its machine time.
  void handOverUpTo(Nanoseconds at);
  // Keeps the first `count` keys waiting: no more fit the program's queue.
  void keepAtMost(std::size_t count);
  // A frame at machine time `now` showed something new (or holds back something still to come).
  void changed(Cycles now) { lastChange_ = now; }
  // Machine time stood still for `ns` of real time: a stop, a window too small.
  void stoodStill(Nanoseconds ns);

  // The Host port's pacing and the KeySource's collect, for the host to forward.
  void collect(std::vector<PcKey>& out);
  Cycles reached(Cycles now);
  Cycles keyWanted(Cycles now);
  Cycles idle(Cycles now, Cycles limit);
  void steadyUntil(Cycles until) { steadyUntil_ = until; }

 private:
  // Starts the pace clock at the first call and keeps it from lagging; tells the listener when
  // `now` is due, and returns that.
  Nanoseconds pace(Cycles now);

  PaceListener paced_;
  Wait wait_;
  struct ReadKey {
    PcKey key;
    Nanoseconds at;
  };
  // Keys read and not yet handed over; those read up to deliverNs_ go at the next collect.
  std::vector<ReadKey> keys_;
  Nanoseconds deliverNs_ = 0;

  PaceClock clock_;
  bool clockStarted_ = false;
  // Sleeping through frames that show nothing new: what the console foresees, whether the
  // program polled for a key since the last frame, the last frame whose page or palette
  // changed, and when the last such sleep ended.
  Cycles steadyUntil_ = 0;
  bool keyPolled_ = false;
  Cycles lastChange_ = 0;
  Nanoseconds woke_ = kNeverWoke;
};

}  // namespace kalbosh
