// playTone and the tone player: lengths, divisors, the waits, the rhythm of the board, the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/text_console_test_access.h"
#include "tests/support/console_errors.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::errorRaisedBy;
using testing::FakeMachine;

// Plays tones through the console on a fake machine and checks the events its speaker records,
// together with the console's clock and the tone player's own state. A call to playTone only
// queues: the player starts and stops tones as machine time moves on, so a test queues, lets
// runOut advance 200000 player ticks, then reads tones() and stops(). That span is about three
// times the longest tone, 65535 ticks. Times are compared relative to the first tone's start,
// because the first player tick comes some cycles after the call that queued it.
constexpr Cycles kTick = kPlayerTickCycles;

class Tones : public ::testing::Test {
 protected:
  void SetUp() override { m.console.setTextMode(); }
  std::vector<testing::FakeSpeaker::Event> tones() const { return m.speaker.tones(); }
  // Picks out the recorded events with divisor 0, which mark the speaker falling silent. Their cut
  // flag tells a tone broken off early from one that ran its full length.
  std::vector<testing::FakeSpeaker::Event> stops() const {
    std::vector<testing::FakeSpeaker::Event> s;
    for (const auto& e : m.speaker.events)
      if (e.divisor == 0) s.push_back(e);
    return s;
  }
  // Lets the player run dry.
  void runOut() { m.console.advance(200000 * kTick); }
  // The machine must stay declared before the reference below, since members are initialised in
  // order and console is bound into it.
  FakeMachine m;
  TextConsole& console = m.console;
};

// The board's pattern: draw a box, its tone for 2 ticks, a rest of 29999 Hz for 4 ticks; five boxes.
TEST_F(Tones, BoardRhythmTickByTick) {
  // Both lists are read from the machine's clock, so they show where playTone made the caller
  // wait. returned gets two entries a box: index 2 * (box - 1) for the tone and the next one for
  // the rest.
  std::vector<Cycles> drawn, returned;
  for (int box = 1; box <= 5; ++box) {
    drawn.push_back(console.now());
    console.moveCursor(10, 10 + 6 * box);
    console.printText("[ ]");
    console.playTone(440 + 100 * box, 2);
    returned.push_back(console.now());
    console.playTone(29999, 4);
    returned.push_back(console.now());
  }
  const Cycles callerGoesOn = console.now();
  runOut();

  const auto started = tones();
  ASSERT_EQ(started.size(), 10u);
  const Cycles t0 = started[0].at;
  // Player tick holding a given time, counted from the first tone and rounded down on both sides
  // of it. The earlier case subtracts the other way round, so the difference is not negative: one
  // cycle before t0 gives -1 - 0 = -1, not 0.
  auto tick = [&](Cycles at) -> long long {
    return at >= t0 ? static_cast<long long>((at - t0) / kTick)
                    : -1 - static_cast<long long>((t0 - at - 1) / kTick);
  };

  // Running sums of the lengths 66 and 132: each box takes 198 ticks, so box 3's tone starts at 2
  // * 198 = 396. Any gap between tones would shift all later starts.
  const long long starts[10] = {0, 66, 198, 264, 396, 462, 594, 660, 792, 858};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(started[i].at, t0 + static_cast<Cycles>(starts[i]) * kTick) << "tone " << i;
    EXPECT_EQ(started[i].length, i % 2 == 0 ? 66 : 132) << "tone " << i;
    // Even entries are box tones, and i / 2 + 1 gives back the box number: entry 0 is 540 Hz, and
    // the whole-number division 1193180 / 540 gives 2209. Odd entries are rests, 1193180 / 29999 =
    // 39.
    EXPECT_EQ(started[i].divisor, i % 2 == 0 ? 1193180 / (440 + 100 * (i / 2 + 1)) : 39) << "tone " << i;
  }
  EXPECT_EQ(t0 % kTick, 0u) << "player ticks lie on the grid of 2048 cycles";
  EXPECT_LT(t0 - returned[1], kClockTickCycles) << "the first tick comes within a clock tick";

  // Box 1's two calls and box 2's drawing come before the first tick.
  EXPECT_LT(returned[1], t0);
  EXPECT_LT(drawn[1], t0);
  // Box 2's tone is queued in the last tick of box 1's tone, its rest in the last tick of box 1's rest.
  EXPECT_EQ(tick(returned[2]), 65);
  EXPECT_EQ(tick(returned[3]), 197);
  // Drawing itself does not wait, so box 3 appears in the tick where box 2's rest was queued. Its
  // tone starts only at 396, 199 ticks later, and each later box is drawn 198 ticks after the one
  // before.
  EXPECT_EQ(tick(drawn[2]), 197);
  EXPECT_EQ(tick(drawn[3]), 395);
  EXPECT_EQ(tick(drawn[4]), 593);
  EXPECT_EQ(tick(returned[8]), 659);
  // The loop ends while box 4's rest is in its last tick. Box 5's tone and rest, ticks 792 to 989,
  // are then still queued and sound while the caller goes on.
  EXPECT_EQ(tick(callerGoesOn), 791);

  // The last rest ends at 990 and the player stops, cutting nothing.
  const auto s = stops();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].at, t0 + 990 * kTick);
  EXPECT_FALSE(s[0].cut);
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
}

// The length is 5 * 33 = 165 ticks, and the divisor 1193180 / 777 = 1535.6 loses its fraction.
TEST_F(Tones, A777HzToneOfFiveTicksReturnsAtOnceAndSounds165PlayerTicks) {
  const Cycles before = console.now();
  console.playTone(777, 5);
  EXPECT_LT(console.now() - before, kTick);
  runOut();
  ASSERT_EQ(tones().size(), 1u);
  EXPECT_EQ(tones()[0].length, 165);
  EXPECT_EQ(tones()[0].divisor, 1535);
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_EQ(stops()[0].at - tones()[0].at, 165 * kTick);
}

TEST_F(Tones, TwoCallsReturnAtOnceTheThirdWaitsForTheFirstTonesLastTick) {
  const Cycles before = console.now();
  console.playTone(440, 1);
  console.playTone(550, 1);
  EXPECT_LT(console.now() - before, kTick);
  console.playTone(660, 1);
  const Cycles third = console.now();
  runOut();
  ASSERT_EQ(tones().size(), 3u);
  const Cycles t0 = tones()[0].at;
  // Waiting until at most one tone waits and the sounding one is in its last tick: tick 32 of 33.
  EXPECT_EQ((third - t0) / kTick, 32u);
  EXPECT_EQ(tones()[1].at, t0 + 33 * kTick);
  EXPECT_EQ(tones()[2].at, t0 + 66 * kTick);
}

// From the third call on, each call has to wait for room. At 0.04 a tone lasts one player tick,
// which puts the queue at its limit again after each call.
TEST_F(Tones, NoMoreThanTwoTonesEverWait) {
  for (int i = 0; i < 60; ++i) {
    console.playTone(1000 + i, 0.04f);
    EXPECT_LE(TextConsoleTestAccess::tonePlayer(console).waitingTones, 2);
    EXPECT_LE(TextConsoleTestAccess::tonePlayer(console).queue.size(), 2u);
  }
  runOut();
  const auto started = tones();
  ASSERT_EQ(started.size(), 60u);
  // Tone after tone starts exactly one tick later, so the waiting in playTone never leaves a gap
  // in the sound.
  for (std::size_t i = 1; i < started.size(); ++i) EXPECT_EQ(started[i].at, started[i - 1].at + kTick);
}

struct LengthCase {
  float duration;
  int length;
};

class ToneLength : public Tones, public ::testing::WithParamInterface<LengthCase> {};

// Measures the length twice: as handed to the speaker, and as the time until the stop, so a right
// number with wrong timing still fails.
TEST_P(ToneLength, PlayerTicksOfADuration) {
  console.playTone(1000, GetParam().duration);
  runOut();
  ASSERT_EQ(tones().size(), 1u);
  EXPECT_EQ(tones()[0].length, GetParam().length);
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_EQ(stops()[0].at - tones()[0].at, static_cast<Cycles>(GetParam().length) * kTick);
}

// A duration is worth 33 ticks a unit with the fraction dropped: 0.5 gives 16.5, so 16. At the low
// end 0.025 still gets one tick although 0.825 would drop to 0. At the high end 1985 gives 65505,
// while 1986 would give 65538 and is held at 65535.
INSTANTIATE_TEST_SUITE_P(Durations, ToneLength,
                         ::testing::Values(LengthCase{0.025f, 1}, LengthCase{0.04f, 1}, LengthCase{0.5f, 16},
                                           LengthCase{1, 33}, LengthCase{2, 66}, LengthCase{3, 99},
                                           LengthCase{4, 132}, LengthCase{5, 165}, LengthCase{16, 528},
                                           LengthCase{1985, 65505}, LengthCase{1986, 65535},
                                           LengthCase{65535.4f, 65535}));

struct DivisorCase {
  int frequency;
  int divisor;
};

class ToneDivisor : public Tones, public ::testing::WithParamInterface<DivisorCase> {};

// The duration 3 is the same for all cases, so the length must stay 99 whatever the frequency, the
// silent pause of 0 Hz included.
TEST_P(ToneDivisor, DivisorOfAFrequency) {
  console.playTone(GetParam().frequency, 3);
  runOut();
  ASSERT_EQ(tones().size(), 1u);
  EXPECT_EQ(tones()[0].divisor, GetParam().divisor);
  EXPECT_EQ(tones()[0].length, 99);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, ToneDivisor,
                         ::testing::Values(DivisorCase{0, 18},  // a silent pause
                                           DivisorCase{37, 32248}, DivisorCase{777, 1535},
                                           DivisorCase{29999, 39}, DivisorCase{32767, 36}));

// After 10 ticks the first tone, 66 ticks long, is sounding and the second waits, so the stop has
// both to clear. The call takes effect at once, without the usual wait, and a zero duration is
// accepted before the frequency is looked at: 10 and -5 are refused with other durations.
TEST_F(Tones, ZeroDurationSilencesEverythingWithoutErrorEvenAt10Hz) {
  console.playTone(440, 2);
  console.playTone(550, 2);
  console.advance(10 * kTick);
  ASSERT_EQ(tones().size(), 1u);
  EXPECT_EQ(errorRaisedBy([&] { console.playTone(10, 0); }), 0);
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
  EXPECT_EQ(TextConsoleTestAccess::tonePlayer(console).waitingTones, 0);
  EXPECT_EQ(TextConsoleTestAccess::tonePlayer(console).ticksLeft, 0);
  EXPECT_TRUE(TextConsoleTestAccess::tonePlayer(console).queue.empty());
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_TRUE(stops()[0].cut);
  runOut();
  EXPECT_EQ(tones().size(), 1u);  // the waiting tone never sounds
  // On an idle player too, with any frequency.
  EXPECT_EQ(errorRaisedBy([&] { console.playTone(-5, 0); }), 0);
}

// 0.02 falls under the shortest duration that still sounds, and the call ends without an error
// although 10 Hz would be refused for a longer tone.
TEST_F(Tones, DurationBelowOneTwentySecondQueuesNothing) {
  const Cycles before = console.now();
  EXPECT_EQ(errorRaisedBy([&] { console.playTone(10, 0.02f); }), 0);
  EXPECT_LT(console.now() - before, kTick);
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
  runOut();
  EXPECT_TRUE(m.speaker.events.empty());
}

// One tone sounds and one waits, so the third call first waits for tick 65, the last of the 66,
// and only then raises its error. The rest queued before it must still be there and sound
// afterwards.
TEST_F(Tones, BadFrequencyIsRefusedAfterTheWaitLeavingThePlayerAsItWas) {
  console.playTone(440, 2);
  console.playTone(29999, 4);
  EXPECT_EQ(errorRaisedBy([&] { console.playTone(10, 1); }), error::illegalFunctionCall);
  const Cycles t0 = tones().at(0).at;
  EXPECT_EQ((console.now() - t0) / kTick, 65u) << "the error comes after the wait";
  EXPECT_EQ(TextConsoleTestAccess::tonePlayer(console).waitingTones, 1);
  EXPECT_EQ(TextConsoleTestAccess::tonePlayer(console).queue.size(), 1u);
  EXPECT_TRUE(TextConsoleTestAccess::tonePlayer(console).running);
  runOut();
  ASSERT_EQ(tones().size(), 2u);
  EXPECT_EQ(tones()[1].divisor, 39);
}

TEST_F(Tones, FrequenciesBelow37AreRefused) {
  for (int f : {1, 36, -1, -32768}) {
    EXPECT_EQ(errorRaisedBy([&] { console.playTone(f, 1); }), error::illegalFunctionCall) << f;
  }
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
  EXPECT_TRUE(m.speaker.events.empty());
}

// Negative zero is refused while plain zero means stop. The two compare equal, so the sign has to
// be looked at by itself. The upper bound lies between 65535.4, which is accepted and held at
// 65535 ticks, and 65535.5.
TEST_F(Tones, RefusedDurations) {
  for (float d : {-1.0f, -0.0f, -0.02f, 65535.5f, 65536.0f, 100000.0f}) {
    EXPECT_EQ(errorRaisedBy([&] { console.playTone(440, d); }), error::illegalFunctionCall) << d;
  }
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
  EXPECT_TRUE(m.speaker.events.empty());
}

// The uncut stop 66 ticks after the start shows that the refused call neither shortened nor
// restarted the tone.
TEST_F(Tones, RefusedDurationLeavesASoundingToneAlone) {
  console.playTone(440, 2);
  console.advance(5 * kTick);
  EXPECT_EQ(errorRaisedBy([&] { console.playTone(440, -0.0f); }), error::illegalFunctionCall);
  runOut();
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_FALSE(stops()[0].cut);
  EXPECT_EQ(stops()[0].at - tones()[0].at, 66 * kTick);
}

// The cut stop ends the sounding tone, and the later count of one tone shows that the queued rest
// was dropped rather than played.
TEST_F(Tones, ResetOfProgramStateStopsTheTones) {
  console.playTone(440, 2);
  console.playTone(29999, 4);
  console.advance(10 * kTick);
  console.resetProgramState();
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
  EXPECT_TRUE(TextConsoleTestAccess::tonePlayer(console).queue.empty());
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_TRUE(stops()[0].cut);
  runOut();
  EXPECT_EQ(tones().size(), 1u);
}

// The stop is already recorded when the exception is caught, with no further advance of the clock.
// The tone would have lasted 16 * 33 = 528 ticks.
TEST_F(Tones, EndOfProgramStopsTheTones) {
  console.playTone(440, 16);
  console.advance(10 * kTick);
  EXPECT_THROW(console.endProgram(), ProgramEnd);
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_TRUE(stops()[0].cut);
  EXPECT_LT(stops()[0].at, tones()[0].at + 528 * kTick);
}

// An emptied player must take a new tone as a fresh one would: the second tone gets its own start,
// full 33 ticks and stop.
TEST_F(Tones, ThePlayerStartsAgainAfterRunningDry) {
  console.playTone(440, 1);
  runOut();
  console.playTone(550, 1);
  runOut();
  ASSERT_EQ(tones().size(), 2u);
  ASSERT_EQ(stops().size(), 2u);
  EXPECT_EQ(stops()[1].at - tones()[1].at, 33 * kTick);
}

}  // namespace
}  // namespace kalbosh
