#pragma once
// A session that every real sound device is measured with: a row of five marks on the board and
// the first pairs of the loss sweep, played in real time, and what a recording of it must show.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound_output.h"
#include "platform/audio/streaming_sound_output.h"
#include "tests/support/audio_paced_play.h"
#include "tests/support/audio_signal_analysis.h"

namespace kalbosh::testing {

struct BoardSession {
  std::uint16_t marks[5] = {divisorOf(800), divisorOf(400), divisorOf(99), divisorOf(800), divisorOf(400)};
  // Each box's tone for 2 clock ticks (66 player ticks) and a 29999 Hz rest for 4 (132), in the
  // player's rhythm: one box every 198 player ticks.
  Cycles rowStart = kPitHz / 4;
  Cycles toneLength = 66 * kPlayerTickCycles;
  Cycles box = 198 * kPlayerTickCycles;
  // Then the first pairs of the loss sweep, one player tick each.
  Cycles sweepStart = rowStart + 5 * box + kPitHz / 4;
  std::vector<std::uint16_t> sweep;
  std::vector<SpeakerCall> calls;
  Cycles end = sweepStart;

  BoardSession() {
    for (Cycles k = 0; k < 5; ++k) {
      calls.push_back({rowStart + k * box, marks[k], 66});
      calls.push_back({rowStart + k * box + toneLength, divisorOf(29999), 132});
    }
    calls.push_back({rowStart + 5 * box, 0, 0});
    for (int t = 1; t <= 10; ++t) {
      sweep.push_back(divisorOf(50 + t + 1999));
      sweep.push_back(divisorOf(48 + 3 * t + 1999));
    }
    for (std::size_t k = 0; k < sweep.size(); ++k)
      calls.push_back({sweepStart + k * kPlayerTickCycles, sweep[k], 1});
    calls.push_back({sweepStart + sweep.size() * kPlayerTickCycles, 0, 0});
    end = sweepStart + kPitHz / 4;
  }

  // The recording holds the five tones at their pitch and length, silent rests between them
  // and the sweep's every tick at its pitch.
  void expectHeardIn(const std::vector<std::int16_t>& s) const {
    const auto found = soundings(s);
    ASSERT_EQ(found.size(), 6u) << "five tones and the sweep, with silence between";

    const double toneSamples = samplesOfCycles(toneLength), boxSamples = samplesOfCycles(box);
    for (std::size_t k = 0; k < 5; ++k) {
      SCOPED_TRACE("box " + std::to_string(k + 1));
      const Sounding& tone = found[k];
      const double expected = frequencyOfDivisor(marks[k]);
      EXPECT_NEAR(crossingFrequency(s, tone.first + 240, tone.last - 240), expected, expected * 0.005);
      EXPECT_NEAR(tone.halfLength(), toneSamples, 0.2e-3 * kRate);
      // The rest: from the end of the tone's fade to the start of the next box.
      const std::size_t restFrom = tone.first + std::size_t(toneSamples) + 96;
      const std::size_t restTo = tone.first + std::size_t(boxSamples) - 2;
      EXPECT_LT(rmsDecibels(s, restFrom, restTo), -80.0);
      if (k < 4) {
        EXPECT_NEAR(double(found[k + 1].first - tone.first), boxSamples, 0.2e-3 * kRate);
      }
    }

    const std::size_t sweepFirst = found[5].first;
    for (std::size_t k = 0; k < sweep.size(); ++k) {
      SCOPED_TRACE("sweep tone " + std::to_string(k + 1));
      // Every half period that begins within a tick has that tick's divisor.
      const std::size_t from = sweepFirst + std::size_t(samplesOfCycles(k * kPlayerTickCycles)) + 2;
      const std::size_t to = sweepFirst + std::size_t(samplesOfCycles((k + 1) * kPlayerTickCycles)) + 1;
      const auto c = zeroCrossings(s, from, to);
      ASSERT_GE(c.size(), 4u);
      const double expected = frequencyOfDivisor(sweep[k]);
      EXPECT_NEAR(crossingFrequency(c), expected, expected * 0.005);
    }
  }
};

// Plays the calls in real time through the system's sound output, which must be `device`, and
// checks that the output lost none of them.
inline void playThroughSystemOutput(const std::vector<SpeakerCall>& calls, Cycles end,
                                    const std::string& device) {
  auto out = openSoundOutput();
  ASSERT_EQ(out->description(), device);
  playPaced(*out, calls, end);
  auto* streaming = dynamic_cast<StreamingSoundOutput*>(out.get());
  ASSERT_NE(streaming, nullptr);
  EXPECT_EQ(streaming->stats().droppedEvents, 0);
}

// One tone of 33 player ticks that ends by its length, with no stop after it.
struct LoneTone {
  Cycles start = kPitHz / 5;
  std::vector<SpeakerCall> calls{{start, divisorOf(800), 33}};
  Cycles end = start + kPitHz / 3;

  void expectHeardIn(const std::vector<std::int16_t>& s) const {
    const auto found = soundings(s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].halfLength(), samplesOfCycles(33 * kPlayerTickCycles), 0.2e-3 * kRate);
  }
};

}  // namespace kalbosh::testing
