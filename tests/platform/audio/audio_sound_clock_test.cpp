// The mapping of machine time onto a stream of sound, without a device: moments, frame counts
// and machine times go in by hand. Frames are at 48 kHz (48 to the millisecond); machine time
// runs at 1193182 cycles a second.

#include <gtest/gtest.h>

#include <optional>

#include "platform/audio/sound_clock.h"

namespace kalbosh {
namespace {

constexpr Nanoseconds kMs = 1'000'000;
constexpr Nanoseconds kStreamStart = 100'000 * kMs;              // frame 0 is heard here
constexpr Nanoseconds kMachineZero = kStreamStart - 1000 * kMs;  // machine time 0 was due here
constexpr Nanoseconds kNominal = 30 * kMs, kMargin = 10 * kMs;
constexpr std::int64_t kFirstFrame = 960;  // the device starts with 20 ms of silence

// Timer cycles in a whole number of milliseconds, rounded down.
constexpr std::int64_t cyclesOfMs(std::int64_t ms) { return ms * 1193182 / 1000; }

// A device that reports no position, anchored with machine time 0 due at kMachineZero (a first
// sync on time, a second one 3 ms late) while the device is 15 ms ahead of what it plays.
SoundClock anchoredClock() {
  SoundClock clock(kNominal, kMargin, kStreamStart);
  clock.observeDevice(kStreamStart + 5 * kMs, kFirstFrame, 0, 0);
  clock.sync(0, kMachineZero);
  clock.sync(kFrameCycles, kMachineZero + 14'285'331 + 3 * kMs);  // a frame later, said 3 ms late
  clock.settle(kStreamStart + 5 * kMs, kFirstFrame, 0, true, std::nullopt);
  return clock;
}

TEST(SoundClock, AnchorsAtTheFirstBlockAfterASync) {
  SoundClock clock(kNominal, kMargin, kStreamStart);
  clock.observeDevice(kStreamStart + 5 * kMs, kFirstFrame, 0, 0);
  clock.settle(kStreamStart + 5 * kMs, kFirstFrame, 0, true, std::nullopt);
  EXPECT_FALSE(clock.anchored()) << "no sync yet: no saying when machine time happens";

  clock = anchoredClock();
  ASSERT_TRUE(clock.anchored());
  // Frame 960 is heard 20 ms after the stream's start, 1020 ms after machine time 0; it plays
  // what happened the nominal 30 ms before: 990 ms of machine time.
  EXPECT_EQ(clock.heardAt(kFirstFrame), kStreamStart + 20 * kMs);
  EXPECT_EQ(clock.machineTime(0), cyclesOfMs(990));
  EXPECT_EQ(clock.jumps(), 0);
  EXPECT_NEAR(double(clock.latency(kFirstFrame, 0)), double(30 * kMs), 1000) << "within a cycle";
}

TEST(SoundClock, ADeviceHoldingMoreDelaysSoundByWhatItHoldsAndTheMargin) {
  SoundClock clock(kNominal, kMargin, kStreamStart);
  // 100 ms written, all of it still queued: frame 4800 is heard 100 ms from now.
  const Nanoseconds now = kStreamStart + 50 * kMs;
  clock.observeDevice(now, 4800, 4800, 0);
  EXPECT_EQ(clock.heardAt(4800), now + 100 * kMs);
  clock.sync(0, kMachineZero);
  clock.settle(now, 4800, 0, true, std::nullopt);
  // Heard at 1150 ms after machine time 0, 110 ms after it happened.
  EXPECT_EQ(clock.machineTime(0), cyclesOfMs(1040));
}

TEST(SoundClock, TheDevicesPositionIsItsEarliestReadingUntilItRunsDry) {
  SoundClock clock(kNominal, kMargin, kStreamStart);
  clock.observeDevice(kStreamStart + 10 * kMs, 960, 480, 0);  // half of 20 ms still to play
  EXPECT_EQ(clock.heardAt(960), kStreamStart + 20 * kMs);
  clock.observeDevice(kStreamStart + 14 * kMs, 960, 480, 0);  // the same position, read late
  EXPECT_EQ(clock.heardAt(960), kStreamStart + 20 * kMs);
  clock.observeDevice(kStreamStart + 500 * kMs, 1200, 240, 1);  // it ran dry meanwhile
  EXPECT_EQ(clock.heardAt(1200), kStreamStart + 505 * kMs);
}

TEST(SoundClock, ADeviceWithoutPositionPlaysAtTheFrameRateUnlessLongHeldUp) {
  SoundClock clock(kNominal, kMargin, kStreamStart);
  clock.observeDevice(kStreamStart + 200 * kMs, 960, 0, 0);  // 180 ms late: still playing
  EXPECT_EQ(clock.heardAt(960), kStreamStart + 20 * kMs);
  clock.observeDevice(kStreamStart + 300 * kMs, 960, 0, 0);  // 280 ms late: it ran dry
  EXPECT_EQ(clock.heardAt(960), kStreamStart + 300 * kMs);
  EXPECT_EQ(clock.heardAt(1008), kStreamStart + 301 * kMs);
}

struct CatchUpCase {
  const char* name;
  int shiftMs;            // a later sync puts machine time this much earlier on the clock
  std::int64_t sounding;  // frames rendered with sound, after the anchoring
  std::int64_t silence;   // frames rendered in silence after them
  bool quietNow;          // nothing sounds or waits at the block being settled
  bool moves;
};

std::ostream& operator<<(std::ostream& os, const CatchUpCase& c) { return os << c.name; }

class SoundClockCatchUp : public testing::TestWithParam<CatchUpCase> {};

TEST_P(SoundClockCatchUp, OnlyInASilenceOfHalfASecond) {
  const CatchUpCase& c = GetParam();
  SoundClock clock = anchoredClock();
  const std::int64_t anchor = clock.machineTime(0);
  if (c.sounding) clock.rendered(c.sounding, false);
  clock.rendered(c.silence, true);
  const std::int64_t frames = c.sounding + c.silence;
  const std::int64_t written = kFirstFrame + frames;
  const Cycles streamTime = sampleTime(std::uint64_t(frames));
  const Nanoseconds heard = kStreamStart + 20 * kMs + frames / 48 * kMs;
  clock.sync(0, kMachineZero - c.shiftMs * kMs);
  clock.settle(heard - 15 * kMs, written, streamTime, c.quietNow, std::nullopt);
  if (c.moves) {
    // To what is due now: heard at 1020 ms + frames, less the 30 ms, plus the shift.
    EXPECT_EQ(clock.machineTime(streamTime), cyclesOfMs(990 + frames / 48 + c.shiftMs));
    EXPECT_EQ(clock.jumps(), 1);
  } else {
    EXPECT_EQ(clock.machineTime(streamTime), anchor + std::int64_t(streamTime));
    EXPECT_EQ(clock.jumps(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundClockCatchUp,
    testing::Values(CatchUpCase{"SilenceBeforeTheFirstSound", 10, 0, 24000, true, true},
                    CatchUpCase{"RestShorterThanHalfASecond", 10, 240, 23760, true, false},
                    CatchUpCase{"SilenceOfHalfASecond", 10, 240, 24000, true, true},
                    CatchUpCase{"SomethingSoundsOrWaits", 10, 240, 24000, false, false},
                    CatchUpCase{"OffByLessThanTwoMilliseconds", 1, 0, 24000, true, false}),
    [](const testing::TestParamInfo<CatchUpCase>& instance) { return std::string(instance.param.name); });

TEST(SoundClock, CatchUpDoesNotSkipPastTheNextChange) {
  for (int ahead : {5, -5}) {  // the next change lies 5 ms after the current mapping, or before it
    SoundClock clock = anchoredClock();
    const std::int64_t anchor = clock.machineTime(0);
    clock.rendered(24000, true);
    const Cycles streamTime = sampleTime(24000);
    const std::int64_t current = anchor + std::int64_t(streamTime);
    const std::int64_t next = current + cyclesOfMs(ahead);
    clock.sync(0, kMachineZero - 10 * kMs);  // 10 ms to skip
    clock.settle(kStreamStart + 505 * kMs, kFirstFrame + 24000, streamTime, true, next);
    EXPECT_EQ(clock.machineTime(streamTime), ahead > 0 ? next : current) << ahead;
  }
}

TEST(SoundClock, ALateChangeKeepsItsTonesLengthAndTheRhythmAfter) {
  SoundClock clock = anchoredClock();
  const std::int64_t anchor = clock.machineTime(0);
  const Cycles earliest = 1000;  // the stream takes changes from here on
  const std::int64_t due = anchor + 1000;

  EXPECT_EQ(clock.place(due + 7000, earliest), 8000u) << "on time: where the mapping puts it";
  EXPECT_EQ(clock.place(due - 50, earliest), 950u) << "a hair late: taken as it comes";
  EXPECT_EQ(clock.jumps(), 0);
  EXPECT_EQ(clock.machineTime(0), anchor);

  // 10 ms late: the tone starts as soon as it can, and its end and the next tone after a rest
  // come as long after it as they were meant to.
  const std::int64_t at = due - cyclesOfMs(10);
  const std::int64_t length = 66 * std::int64_t(kPlayerTickCycles),
                     rest = 3 * std::int64_t(kPlayerTickCycles);
  EXPECT_EQ(clock.place(at, earliest), earliest);
  EXPECT_EQ(clock.jumps(), 1);
  EXPECT_EQ(clock.place(at + length, earliest + 5000), earliest + Cycles(length));
  EXPECT_EQ(clock.place(at + length + rest, earliest + Cycles(length)), earliest + Cycles(length + rest));
  EXPECT_EQ(clock.jumps(), 1);
}

// Lined up on a phase, the mapping only ever lies at phase + a multiple of the grid, and
// later (machine time earlier) rather than earlier than it would otherwise: never a late change.
TEST(SoundClock, AnAlignedMappingKeepsItsPhaseThroughEveryMove) {
  constexpr std::int64_t grid = 596591, phase = 12345;
  auto onPhase = [](std::int64_t offset) { return ((offset - phase) % grid + grid) % grid == 0; };
  SoundClock free = anchoredClock();
  SoundClock clock = anchoredClock();
  clock.alignTo(grid, phase);
  EXPECT_TRUE(onPhase(clock.machineTime(0))) << "the anchored mapping moves onto the phase";
  EXPECT_LE(clock.machineTime(0), free.machineTime(0));
  EXPECT_GT(clock.machineTime(0), free.machineTime(0) - grid);

  // A late change moves it: still on the phase, and the change is not placed before it may be.
  const Cycles earliest = 100000;
  const std::int64_t late = clock.machineTime(earliest) - cyclesOfMs(10);
  EXPECT_GE(clock.place(late, earliest), earliest);
  EXPECT_TRUE(onPhase(clock.machineTime(0)));

  // Catching up in a long silence: on the phase again, or no move at all.
  clock.rendered(48000, true);
  clock.sync(0, kMachineZero - 700 * kMs);
  clock.settle(kStreamStart + 1020 * kMs, kFirstFrame + 48000, sampleTime(48000), true, std::nullopt);
  EXPECT_TRUE(onPhase(clock.machineTime(0)));
}

}  // namespace
}  // namespace kalbosh
