// The WAV file of a timeline, rendered as the changes come rather than from the timeline held
// whole: the samples are those of the synthesiser given every change at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/speaker_synth.h"
#include "platform/audio/wav_file.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

std::vector<std::int16_t> wavSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string bytes = read.str();
  std::vector<std::int16_t> samples;
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
    samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                static_cast<std::uint8_t>(bytes[at + 1]) << 8));
  return samples;
}

// Changes a player tick apart and a few cycles apart, falling on and around the blocks' edges,
// a tone still sounding at the end, and changes after the end, which are not heard.
SpeakerTimeline busyTimeline(Cycles end) {
  SpeakerTimeline t;
  Cycles at = 0;
  for (int i = 0; i < 3000; ++i) {
    t.push_back({at, static_cast<std::uint16_t>(i % 7 == 0 ? 0 : 600 + (i * 37) % 3000)});
    at += i % 5 == 0 ? 3 : kPlayerTickCycles / 3 + static_cast<Cycles>(i % 11) * 97;
  }
  t.push_back({at, 900});
  t.push_back({end + 5, 0});
  t.push_back({end + 900, 1200});
  return t;
}

TEST(WavFile, SamplesAreThoseOfTheWholeTimelineSynthesisedAtOnce) {
  testing::TempDir dir;
  SpeakerTimeline timeline = busyTimeline(0);
  const Cycles end = timeline.back().at + kPitHz / 3;
  timeline = busyTimeline(end);
  std::string error;
  ASSERT_TRUE(writeSpeakerWav(dir / "busy.wav", timeline, end, error)) << error;
  const std::vector<std::int16_t> expected = synthesiseSpeaker(timeline, end);
  const std::vector<std::int16_t> written = wavSamples(dir / "busy.wav");
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the samples differ";
}

}  // namespace
}  // namespace kalbosh
