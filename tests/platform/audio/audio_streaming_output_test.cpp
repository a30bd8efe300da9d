// The streaming output on a device like a null device or a file (it never makes the writer
// wait and reports no position), with the output's thread held up at a chosen moment, as a
// loaded machine or a slow build does: the tones must keep their length and rhythm.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/sound_clock.h"
#include "platform/audio/streaming_sound_output.h"
#include "tests/support/audio_paced_play.h"
#include "tests/support/audio_signal_analysis.h"
#include "tests/support/background_call.h"
#include "tests/support/wait_for.h"

namespace kalbosh {
namespace {

using namespace kalbosh::testing;

// A device like a null device or a file: it takes whatever it is given at once and reports no
// position.
class TestSink : public PcmSink {
 public:
  long queued() override { return 0; }
  std::size_t bufferSamples() const override { return 960; }
  std::size_t blockSamples() const override { return 240; }
  long underruns() const override { return 0; }
  void finish() override {}
};

// Records what it is given; once `stallAfter` samples have passed since the first sample that
// sounds, one write takes `stallNs` longer.
class StallingSink : public TestSink {
 public:
  StallingSink(std::shared_ptr<std::vector<std::int16_t>> captured, std::size_t stallAfter,
               std::int64_t stallNs)
      : captured_(std::move(captured)), stallAfter_(stallAfter), stallNs_(stallNs) {}

  bool write(const std::int16_t* samples, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) {
      if (!soundFrom_ && samples[i] != 0) soundFrom_ = captured_->size() + 1;
      captured_->push_back(samples[i]);
    }
    if (!stalled_ && soundFrom_ && captured_->size() >= soundFrom_ - 1 + stallAfter_) {
      stalled_ = true;
      sleepUntilNs(monotonicNs() + stallNs_);
    }
    return true;
  }
  std::string description() const override { return "stalling test device"; }

 private:
  std::shared_ptr<std::vector<std::int16_t>> captured_;
  std::size_t stallAfter_;
  std::int64_t stallNs_;
  std::size_t soundFrom_ = 0;  // one past the index of the first sounding sample; 0: none yet
  bool stalled_ = false;
};

struct StallCase {
  const char* name;
  std::size_t stallAfter;  // samples after the first tone begins
  int stallMs;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class StreamingOutputStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(StreamingOutputStall, TonesKeepTheirLengthAndRhythm) {
  const StallCase& c = GetParam();
  // Three boxes of a board row: a tone for 66 player ticks, a 29999 Hz rest for 132.
  const std::uint16_t marks[] = {divisorOf(800), divisorOf(400), divisorOf(800)};
  const Cycles rowStart = kPitHz / 4;
  const Cycles toneLength = 66 * kPlayerTickCycles, box = 198 * kPlayerTickCycles;
  std::vector<SpeakerCall> calls;
  for (Cycles k = 0; k < 3; ++k) {
    calls.push_back({rowStart + k * box, marks[k], 66});
    calls.push_back({rowStart + k * box + toneLength, divisorOf(29999), 132});
  }
  calls.push_back({rowStart + 3 * box, 0, 0});

  auto captured = std::make_shared<std::vector<std::int16_t>>();
  {
    StreamingSoundOutput out(std::make_unique<StallingSink>(captured, c.stallAfter, c.stallMs * 1000000LL));
    playPaced(out, calls, rowStart + 3 * box + kPitHz / 4);
    EXPECT_EQ(out.stats().droppedEvents, 0);
  }

  const auto& s = *captured;
  const auto found = soundings(s);
  ASSERT_EQ(found.size(), 3u);
  const double toneSamples = samplesOfCycles(toneLength), boxSamples = samplesOfCycles(box);
  for (std::size_t k = 0; k < found.size(); ++k) {
    SCOPED_TRACE("box " + std::to_string(k + 1));
    const double expected = frequencyOfDivisor(marks[k]);
    EXPECT_NEAR(crossingFrequency(s, found[k].first + 240, found[k].last - 240), expected, expected * 0.005);
    EXPECT_NEAR(found[k].halfLength(), toneSamples, 0.2e-3 * kRate);
    if (k < 2) {
      EXPECT_NEAR(double(found[k + 1].first - found[k].first), boxSamples, 0.2e-3 * kRate);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HeldUp, StreamingOutputStall,
                         // 400 ms: the device runs dry and starts afresh; the sound comes later from then on,
                         // but the row is not hurried to catch up.
                         ::testing::Values(StallCase{"AsTheFirstToneBegins", 0, 60},
                                           StallCase{"InTheMiddleOfATone", 2400, 60},
                                           StallCase{"InARest", 8000, 60},
                                           StallCase{"TillTheDeviceRunsDry", 2400, 400}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Counts on the caller's side what is done to it, by pointer, as a device handing its samples to
// the caller's buffer would.
class CallersSink : public TestSink {
 public:
  struct Seen {
    long writes = 0;
    bool destroyed = false;
  };
  explicit CallersSink(Seen* seen) : seen_(seen) {}
  ~CallersSink() override { seen_->destroyed = true; }
  bool write(const std::int16_t*, std::size_t) override {
    ++seen_->writes;
    return true;
  }
  std::string description() const override { return "caller's test device"; }

 private:
  Seen* seen_;
};

TEST(StreamingOutputEnd, AGivenDeviceIsDoneWithWhenTheOutputIsGone) {
  // Closed at once, before its thread has started: a ready device never hangs, so the thread
  // must not be left running with it after the output is gone. Repeated, as the thread may win.
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    CallersSink::Seen seen;
    { StreamingSoundOutput out(std::make_unique<CallersSink>(&seen)); }
    EXPECT_TRUE(seen.destroyed);
    EXPECT_GE(seen.writes, 1) << "the device was not fed";
  }
}

// Takes whatever it is given, and nothing about it is looked at but the output's own counts.
class QuietSink : public TestSink {
 public:
  bool write(const std::int16_t*, std::size_t) override { return true; }
  std::string description() const override { return "quiet test device"; }
};

// A title waiting for a key: the game syncs its clock at every frame and asks for no tone. After
// its warm-up the device is paused and the thread sleeps, and however many syncs come, nothing
// more is written; the first tone starts the device again.
TEST(StreamingOutputRest, BeforeTheFirstToneTheDeviceIsPausedAndNotWritten) {
  StreamingSoundOutput out(std::make_unique<QuietSink>());
  Cycles frame = 0;
  auto syncFrames = [&](int frames) {
    for (int k = 0; k < frames; ++k, frame += kFrameCycles) out.syncClock(frame, monotonicNs());
  };
  syncFrames(1);
  ASSERT_TRUE(waitFor([&] { return out.stats().pauses >= 1; }, std::chrono::seconds(20),
                      std::chrono::milliseconds(1)));
  const std::uint64_t written = out.stats().samplesWritten;
  syncFrames(200);
  EXPECT_EQ(out.stats().samplesWritten, written) << "written while resting";
  EXPECT_EQ(out.stats().pauses, 1);
  out.toneStarted(frame, divisorOf(800), 10);
  EXPECT_TRUE(waitFor([&] { return out.stats().samplesWritten > written; }, std::chrono::seconds(20),
                      std::chrono::milliseconds(1)));
}

// Takes whatever it is given at once, counting it, and what it had taken when it was paused.
class PromptSink : public TestSink {
 public:
  struct Counts {
    std::atomic<long> taken{0}, takenAtPause{-1};
  };
  explicit PromptSink(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) {}
  bool write(const std::int16_t*, std::size_t count) override {
    counts_->taken += long(count);
    return true;
  }
  void pause() override {
    long none = -1;
    counts_->takenAtPause.compare_exchange_strong(none, counts_->taken.load());
  }
  std::string description() const override { return "prompt test device"; }

 private:
  std::shared_ptr<Counts> counts_;
};

// A device that takes its samples at once, as a sound server that plays at once: the title's
// warm-up feeds it a fifth of a second of silence, not half a second (some 300 wake-ups through
// PulseAudio's simple API). The samples are paced by the clock, so a thread held up writes fewer
// of them, never more: its first buffer, the warm-up's blocks and one block more at most.
TEST(StreamingOutputRest, ADeviceThatTakesAtOnceIsPausedAfterAShortWarmUp) {
  auto counts = std::make_shared<PromptSink::Counts>();
  StreamingSoundOutput out(std::make_unique<PromptSink>(counts));
  out.syncClock(0, monotonicNs());
  ASSERT_TRUE(waitFor([&] { return out.stats().sleeps >= 1; }, std::chrono::seconds(20),
                      std::chrono::milliseconds(1)));
  EXPECT_EQ(out.stats().pauses, 1);
  EXPECT_GE(counts->takenAtPause.load(), 960) << "paused before its first buffer";
  EXPECT_LT(counts->takenAtPause.load(), long(kSampleRate) * 3 / 10) << "fed silence past the warm-up";
}

// A device that takes nothing at first, as a sound server whose first start is slow: its first
// write waits until the test lets it go. It counts what it took, and what it had taken when it
// was paused.
class LateStartingSink : public TestSink {
 public:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, started = false;
    long taken = 0, takenAtPause = -1;
  };
  explicit LateStartingSink(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool write(const std::int16_t*, std::size_t count) override {
    std::unique_lock lock(shared_->mutex);
    shared_->holding = true;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [&] { return shared_->started; });
    shared_->taken += long(count);
    return true;
  }
  void pause() override {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->takenAtPause < 0) shared_->takenAtPause = shared_->taken;
  }
  std::string description() const override { return "late starting test device"; }

 private:
  std::shared_ptr<Shared> shared_;
};

// The title waits while the device takes nothing for longer than the warm-up: once it takes its
// first buffer the warm-up is over, and the device is paused and the thread sleeps, rather than
// fed half a second more of silence (a thread that woke hundreds of times after a sound server's
// slow start). A tone then starts it again.
TEST(StreamingOutputRest, ADeviceThatTakesNothingAtFirstIsPausedOnceItTakes) {
  auto shared = std::make_shared<LateStartingSink::Shared>();
  StreamingSoundOutput out(std::make_unique<LateStartingSink>(shared));
  out.syncClock(0, monotonicNs());
  {
    std::unique_lock lock(shared->mutex);
    ASSERT_TRUE(shared->changed.wait_for(lock, std::chrono::seconds(20), [&] { return shared->holding; }));
  }
  // Longer than the warm-up, however the machine runs: it began before the first write.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  {
    const std::lock_guard lock(shared->mutex);
    shared->started = true;
  }
  shared->changed.notify_all();
  ASSERT_TRUE(waitFor([&] { return out.stats().sleeps >= 1; }, std::chrono::seconds(20),
                      std::chrono::milliseconds(1)));
  long takenAtPause = 0;
  {
    const std::lock_guard lock(shared->mutex);
    takenAtPause = shared->takenAtPause;
  }
  EXPECT_EQ(out.stats().pauses, 1);
  EXPECT_GE(takenAtPause, 960) << "paused before its first buffer";
  EXPECT_LT(takenAtPause, long(kSampleRate) / 4) << "fed silence after the warm-up was over";
  out.syncClock(kFrameCycles, monotonicNs());
  out.toneStarted(kFrameCycles, divisorOf(800), 10);
  EXPECT_TRUE(waitFor(
      [&] {
        const std::lock_guard lock(shared->mutex);
        return shared->taken > takenAtPause;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(1)));
}

// Holds the thread inside one write, after it has taken the changes then waiting, until let go.
class HoldingSink : public TestSink {
 public:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    int writes = 0;
    int holdAt = -1;  // the write that waits
    bool held = false, released = false;
    long soundingSamples = 0;  // written after the hold
  };
  explicit HoldingSink(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool write(const std::int16_t* samples, std::size_t count) override {
    std::unique_lock lock(shared_->mutex);
    if (shared_->released)
      for (std::size_t i = 0; i < count; ++i) shared_->soundingSamples += samples[i] != 0;
    if (++shared_->writes == shared_->holdAt) {
      shared_->held = true;
      shared_->changed.notify_all();
      shared_->changed.wait(lock, [&] { return shared_->released; });
    }
    return true;
  }
  std::string description() const override { return "holding test device"; }

 private:
  std::shared_ptr<Shared> shared_;
};

TEST(StreamingOutputEnd, AToneAskedForJustBeforeTheEndIsPlayed) {
  // The tone arrives while the thread is busy with a block, after it took the changes of that
  // pass, and the output is closed at once: the tone is still to be played before the end.
  auto shared = std::make_shared<HoldingSink::Shared>();
  {
    std::unique_lock lock(shared->mutex);
    shared->holdAt = 4;  // past the priming and the first blocks, with the clock set
  }
  auto out = std::make_unique<StreamingSoundOutput>(std::make_unique<HoldingSink>(shared));
  out->syncClock(0, monotonicNs());
  {
    std::unique_lock lock(shared->mutex);
    ASSERT_TRUE(shared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return shared->held; }));
  }
  out->syncClock(0, monotonicNs());
  out->toneStarted(kPlayerTickCycles, divisorOf(800), 33);
  std::thread closing([&] { out.reset(); });
  // The close has begun when the thread is let go; if it has not yet, the tone is taken as usual.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard lock(shared->mutex);
    shared->released = true;
  }
  shared->changed.notify_all();
  closing.join();
  EXPECT_GT(shared->soundingSamples, 1000) << "the tone was not played";
}

// Takes `before` samples, then holds the write that follows for as long as the test does not let
// it go: a sound server stopped, a file that nobody reads. It says when it is let go and gone.
class WedgedSink : public TestSink {
 public:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool wedged = false, released = false, destroyed = false;
  };
  WedgedSink(std::shared_ptr<Gate> gate, std::size_t before) : gate_(std::move(gate)), left_(before) {}
  ~WedgedSink() override {
    std::lock_guard lock(gate_->mutex);
    gate_->destroyed = true;
    gate_->changed.notify_all();
  }
  bool write(const std::int16_t*, std::size_t count) override {
    if (left_ >= count) {
      left_ -= count;
      return true;
    }
    std::unique_lock lock(gate_->mutex);
    gate_->wedged = true;
    gate_->changed.notify_all();
    gate_->changed.wait(lock, [&] { return gate_->released; });
    return true;
  }
  std::string description() const override { return "wedged test device"; }

 private:
  std::shared_ptr<WedgedSink::Gate> gate_;
  std::size_t left_;
};

TEST(StreamingOutputEnd, ADeviceThatTakesNothingMoreDoesNotHoldTheClose) {
  struct Case {
    const char* name;
    std::size_t before;  // samples taken before the device wedges
  };
  // Wedged while priming, and later, in the middle of a tone.
  for (const Case& c : {Case{"at once", 0}, Case{"during a tone", 4800}}) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<WedgedSink::Gate>();
    auto out = std::make_unique<StreamingSoundOutput>(std::make_unique<WedgedSink>(gate, c.before));
    playPaced(*out, {{kPitHz / 20, divisorOf(800), 165}}, kPitHz / 10);
    {
      std::unique_lock lock(gate->mutex);
      ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->wedged; }));
    }
    testing::BackgroundCall closing([&] { out.reset(); });
    const bool returned = closing.returnedWithin(std::chrono::seconds(20));
    // Let the device go only now, after the output is gone: its thread comes back to nothing of
    // the output's (the sanitizers see to that) and lets the device go.
    {
      std::lock_guard lock(gate->mutex);
      gate->released = true;
    }
    gate->changed.notify_all();
    closing.join();
    EXPECT_TRUE(returned) << "the close waited for the device";
    std::unique_lock lock(gate->mutex);
    EXPECT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->destroyed; }))
        << "the thread left behind never let the device go";
  }
}

// Refuses every write from the `refuseAt`th on, or from when the test says so: a device unplugged,
// a sound server gone.
class RefusingSink : public TestSink {
 public:
  struct Seen {
    int refuseAt = -1;  // the write refused first; -1: only once `refusing` is set
    std::atomic<bool> refusing{false};
    std::atomic<int> refused{0}, finishes{0};
  };
  explicit RefusingSink(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
  bool write(const std::int16_t*, std::size_t) override {
    if (++writes_ == seen_->refuseAt) seen_->refusing = true;
    if (!seen_->refusing) return true;
    ++seen_->refused;
    return false;
  }
  void finish() override { ++seen_->finishes; }
  std::string description() const override { return "refusing test device"; }

 private:
  std::shared_ptr<Seen> seen_;
  int writes_ = 0;
};

// A device that refuses samples is done with while the output is still open, whether it refuses
// the first silence, a later block, or the silence that starts it again after a rest: no more
// blocks go to it (a sounding tone's fade at most), and it is finished.
TEST(StreamingOutputEnd, ADeviceThatRefusesSamplesIsFinishedWithoutTheClose) {
  struct Case {
    const char* name;
    int refuseAt;
    bool afterARest;
  };
  for (const Case& c : {Case{"its first silence", 1, false}, Case{"a later block", 6, false},
                        Case{"starting again after a rest", -1, true}}) {
    SCOPED_TRACE(c.name);
    auto seen = std::make_shared<RefusingSink::Seen>();
    seen->refuseAt = c.refuseAt;
    StreamingSoundOutput out(std::make_unique<RefusingSink>(seen));
    out.syncClock(0, monotonicNs());
    if (c.afterARest) {
      ASSERT_TRUE(waitFor([&] { return out.stats().pauses >= 1; }, std::chrono::seconds(20),
                          std::chrono::milliseconds(1)));
      seen->refusing = true;
    }
    out.toneStarted(kPlayerTickCycles, divisorOf(800), 100);
    EXPECT_TRUE(waitFor([&] { return seen->finishes.load() > 0; }, std::chrono::seconds(20),
                        std::chrono::milliseconds(1)))
        << "the device was not finished";
    EXPECT_EQ(seen->finishes.load(), 1);
    EXPECT_GE(seen->refused.load(), 1);
    EXPECT_LE(seen->refused.load(), 2) << "blocks went on to a device that refused them";
  }
}

// Records what it is given; from the first sample that sounds on, each write takes five times
// as long as its samples last: a device that keeps taking samples, but slower than it plays.
class SlowSink : public TestSink {
 public:
  explicit SlowSink(std::shared_ptr<std::vector<std::int16_t>> captured) : captured_(std::move(captured)) {}
  bool write(const std::int16_t* samples, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) {
      sounded_ = sounded_ || samples[i] != 0;
      captured_->push_back(samples[i]);
    }
    if (sounded_) sleepUntilNs(monotonicNs() + 5 * framesNs(std::int64_t(count)));
    return true;
  }
  std::string description() const override { return "slow test device"; }

 private:
  std::shared_ptr<std::vector<std::int16_t>> captured_;
  bool sounded_ = false;
};

// The program ends as its last tone ends, and the device lags further and further behind: it
// still takes samples, so the close waits for the whole tone, longer than a second after its
// end in machine time.
TEST(StreamingOutputEnd, ADeviceThatStillTakesSamplesGetsTheLastToneWhole) {
  const Cycles start = kPitHz / 20, length = 165 * kPlayerTickCycles;
  auto captured = std::make_shared<std::vector<std::int16_t>>();
  {
    StreamingSoundOutput out(std::make_unique<SlowSink>(captured));
    playPaced(out, {{start, divisorOf(777), 165}, {start + length, 0, 0}}, start + length + kFrameCycles);
  }
  const auto& s = *captured;
  const auto found = soundings(s);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].halfLength(), samplesOfCycles(length), 0.2e-3 * kRate) << "the tone was cut";
}

// A device that takes a few hundred milliseconds to open: what was asked for meanwhile is heard
// once it is open, late but whole, also when the output is closed before the device is open (a
// program that ends as its first tone ends, as the one with no title picture does).
TEST(StreamingOutputOpen, TonesAskedForWhileTheDeviceOpensArePlayedWhole) {
  struct Case {
    const char* name;
    int openMs;
  };
  const Cycles start = kPitHz / 50, length = 165 * kPlayerTickCycles;  // 777 Hz for 5 clock ticks
  for (const Case& c : {Case{"opened during the tone", 150}, Case{"opened after the end", 450}}) {
    SCOPED_TRACE(c.name);
    auto captured = std::make_shared<std::vector<std::int16_t>>();
    {
      const SinkOpener open = [captured, ms = c.openMs](std::string&) -> std::unique_ptr<PcmSink> {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return std::make_unique<StallingSink>(captured, SIZE_MAX, 0);
      };
      StreamingSoundOutput out(open, monotonicNs() + 2'000'000'000);
      playPaced(out, {{start, divisorOf(777), 165}, {start + length, 0, 0}}, start + length + kFrameCycles);
      EXPECT_EQ(out.stats().droppedEvents, 0);
    }
    const auto& s = *captured;
    const auto found = soundings(s);
    ASSERT_EQ(found.size(), 1u) << "the tone is not heard once";
    const double expected = frequencyOfDivisor(divisorOf(777));
    EXPECT_NEAR(crossingFrequency(s, found[0].first + 240, found[0].last - 240), expected, expected * 0.005);
    EXPECT_NEAR(found[0].halfLength(), samplesOfCycles(length), 0.2e-3 * kRate);
  }
}

}  // namespace
}  // namespace kalbosh
