// The speaker synthesiser on its own: pitch, silence, fades, level and phase of the square wave.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "platform/audio/speaker_synth.h"
#include "tests/support/audio_signal_analysis.h"

namespace kalbosh {
namespace {

using namespace kalbosh::testing;

std::uint16_t divisorOf(int hz) { return static_cast<std::uint16_t>(1193180 / hz); }

std::size_t sampleAt(Cycles at) { return firstSampleAtOrAfter(at); }

TEST(SpeakerSynth, SoundsAtTheFrequencyOfItsDivisor) {
  for (int hz : {37, 58, 99, 400, 777, 800, 2050, 5000, 12000, 20000}) {
    SCOPED_TRACE(hz);
    const std::uint16_t divisor = divisorOf(hz);
    const auto s = synthesiseSpeaker({{0, divisor}}, kPitHz);  // one second
    const double measured = crossingFrequency(s, 12000, 36000);
    EXPECT_NEAR(measured, frequencyOfDivisor(divisor), frequencyOfDivisor(divisor) * 0.001);
  }
}

TEST(SpeakerSynth, TonesAtOrAboveHalfTheSampleRateAreExactSilence) {
  struct Case {
    std::uint16_t divisor;
    bool heard;
  } cases[] = {
      {39, false},               // the 29999 Hz rests
      {18, false},               // frequency 0: about 66 kHz
      {2, false},  {49, false},  // 24351 Hz
      {50, true},                // 23864 Hz, just below
      {0, false},                // off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    const auto s = synthesiseSpeaker({{1000, c.divisor}}, kPitHz / 4);
    EXPECT_EQ(peak(s) > 0, c.heard);
  }
}

TEST(SpeakerSynth, SoundStartsAtItsTimeAndFallsBackToExactZero) {
  // 800 Hz for 66 player ticks from 0.25 s, then a rest; the tone starts with no sound before it.
  const Cycles start = kPitHz / 4, length = 66 * kPlayerTickCycles;
  const auto s = synthesiseSpeaker({{start, 1491}, {start + length, 39}}, kPitHz);
  const auto found = soundings(s);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(double(found[0].first), double(sampleAt(start)), 1.0);
  EXPECT_NEAR(found[0].halfLength(), samplesOfCycles(length), 0.2e-3 * kRate);
  // Within 2 ms of the end of the tone's fade the output is exactly zero, and stays so.
  const std::size_t quiet = sampleAt(start + length) + 96;
  EXPECT_EQ(peak(s, quiet), 0);
}

TEST(SpeakerSynth, LeavesNoDirectCurrentInATone) {
  for (int hz : {37, 99, 801, 3001}) {  // odd and even divisors
    SCOPED_TRACE(hz);
    const std::uint16_t divisor = divisorOf(hz);
    const auto s = synthesiseSpeaker({{0, divisor}}, 2 * kPitHz);
    // Over whole periods in the second second.
    const auto c = zeroCrossings(s, 48000, 96000);
    ASSERT_GE(c.size(), 3u);
    const std::size_t from = std::size_t(std::ceil(c.front())),
                      to = std::size_t(std::ceil(c[c.size() - 1 - (c.size() - 1) % 2]));
    const double mean =
        std::accumulate(s.begin() + std::ptrdiff_t(from), s.begin() + std::ptrdiff_t(to), 0.0) /
        double(to - from);
    EXPECT_LT(std::abs(mean), 32768 * 0.001);
  }
}

TEST(SpeakerSynth, NeverReachesFullScale) {
  // The lowest tones, jumps between extremes and a fast warble: the worst for overshoot and for
  // the average that is taken off.
  const SpeakerTimeline cases[] = {
      {{0, divisorOf(37)}},
      {{0, divisorOf(37)},
       {40000, divisorOf(20000)},
       {80000, divisorOf(37)},
       {120000, 0},
       {121000, divisorOf(37)}},
      [] {
        SpeakerTimeline t;
        for (int k = 0; k < 2000; ++k)
          t.push_back({Cycles(k) * kPlayerTickCycles, divisorOf(k % 2 ? 60 : 15000)});
        return t;
      }(),
  };
  for (const auto& timeline : cases) {
    const auto s = synthesiseSpeaker(timeline, 3 * kPitHz);
    EXPECT_LT(peak(s), 32767);
    EXPECT_GT(peak(s), 32768 / 4);  // and it is loud enough to hear
  }
}

// Edges of the timer's square wave with a change of divisor: the half in progress when the
// divisor changes keeps its old length.
std::vector<Cycles> timerEdges(std::uint16_t first, Cycles switchAt, std::uint16_t second, Cycles until) {
  std::vector<Cycles> edges;
  int level = 1;
  std::uint16_t divisor = first;
  Cycles t = (Cycles{first} + 1) / 2;
  while (t < until) {
    edges.push_back(t);
    if (t >= switchAt) divisor = second;
    level = -level;
    t += level > 0 ? (Cycles{divisor} + 1) / 2 : Cycles{divisor} / 2;
  }
  return edges;
}

TEST(SpeakerSynth, KeepsThePhaseWhenTheDivisorChanges) {
  struct Case {
    int from, to;
    Cycles switchAt;
  } cases[] = {{1000, 3000, 1500}, {3000, 1000, 1000}, {2050, 2053, 2048}, {440, 441, 6000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const std::uint16_t a = divisorOf(c.from), b = divisorOf(c.to);
    const Cycles until = 20000;
    const auto s = synthesiseSpeaker({{0, a}, {c.switchAt, b}}, until + 5000);
    const auto expected = timerEdges(a, c.switchAt, b, until);
    const auto crossings = zeroCrossings(s, 0, std::size_t(samplesOfCycles(until)));
    ASSERT_EQ(crossings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(crossings[i], samplesOfCycles(expected[i]), 0.1) << i;
  }
}

TEST(SpeakerSynth, OneTickTonesOfTheLossSweepKeepTheirPitch) {
  // The sweep's first pairs, one player tick each, back to back after a silence.
  SpeakerTimeline timeline;
  std::vector<std::uint16_t> divisors;
  const Cycles start = 10 * kPlayerTickCycles;
  for (int t = 1; t <= 12; ++t) {
    divisors.push_back(divisorOf(50 + t + 1999));
    divisors.push_back(divisorOf(48 + 3 * t + 1999));
  }
  for (std::size_t k = 0; k < divisors.size(); ++k)
    timeline.push_back({start + k * kPlayerTickCycles, divisors[k]});
  const Cycles end = start + divisors.size() * kPlayerTickCycles;
  const auto s = synthesiseSpeaker(timeline, end);
  for (std::size_t k = 0; k < divisors.size(); ++k) {
    SCOPED_TRACE(k);
    // The first crossing of a tick still ends a half period of the tone before.
    const Cycles tickStart = start + k * kPlayerTickCycles;
    auto c = zeroCrossings(s, sampleAt(tickStart), sampleAt(tickStart + kPlayerTickCycles));
    ASSERT_GE(c.size(), 4u);
    c.erase(c.begin());
    EXPECT_NEAR(crossingFrequency(c), frequencyOfDivisor(divisors[k]),
                frequencyOfDivisor(divisors[k]) * 0.005);
  }
}

TEST(SpeakerSynth, ALoneOneTickToneIsHeard) {
  const Cycles start = kPitHz / 10;
  const auto s = synthesiseSpeaker({{start, divisorOf(2050)}, {start + kPlayerTickCycles, 0}}, kPitHz / 5);
  const auto found = soundings(s);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_GT(peak(s), 32768 * 0.3);
  EXPECT_GE(zeroCrossings(s, found[0].first, found[0].last).size(), 6u);  // 2050 Hz for 1.7 ms and its fade
}

}  // namespace
}  // namespace kalbosh
