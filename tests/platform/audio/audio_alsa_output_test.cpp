// A session played through the system's real ALSA library into a file, with no sound card:
// the default device of the configuration below writes everything it is given to a raw file and
// passes it on to a null device. The samples in the file are then measured against the tones
// the session played.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/sound_output.h"
#include "platform/audio/streaming_sound_output.h"
#include "tests/platform/audio/audio_board_session.h"
#include "tests/support/audio_paced_play.h"
#include "tests/support/audio_signal_analysis.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using namespace kalbosh::testing;
namespace fs = std::filesystem;

class AlsaOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
      GTEST_SKIP() << "libasound.so.2 cannot be opened here";
    capture_ = dir_ / "capture.raw";
    std::ofstream(dir_ / "asound.conf") << "pcm.!default {\n"
                                           "  type file\n"
                                           "  slave.pcm { type null }\n"
                                           "  file \""
                                        << capture_.string()
                                        << "\"\n"
                                           "  format \"raw\"\n"
                                           "}\n";
    env_.set("ALSA_CONFIG_PATH", (dir_ / "asound.conf").string());
  }
  std::vector<std::int16_t> captured() const { return rawSamples(capture_); }

  TempDir dir_;
  ScopedEnvironment env_;
  fs::path capture_;
};

TEST_F(AlsaOutput, PlaysTheBoardsTonesAndTheLossSweepAtTheirPitchAndLength) {
  const BoardSession session;
  ASSERT_NO_FATAL_FAILURE(playThroughSystemOutput(session.calls, session.end, "ALSA (default device)"));
  session.expectHeardIn(captured());
}

TEST_F(AlsaOutput, AToneEndsAfterItsLengthWithoutAStop) {
  const LoneTone tone;
  {
    auto out = openSoundOutput();
    playPaced(*out, tone.calls, tone.end);
  }
  tone.expectHeardIn(captured());
}

TEST_F(AlsaOutput, TheLastToneIsPlayedWholeWhenTheOutputClosesAtItsEnd) {
  // The program ends as its last tone ends: the output is closed while the tone's last
  // milliseconds are still on their way to the device.
  const Cycles start = kPitHz / 5, length = 33 * kPlayerTickCycles;
  const struct {
    const char* name;
    std::vector<SpeakerCall> calls;
  } cases[] = {{"ended by its length", {{start, divisorOf(800), 33}}},
               {"ended by a stop", {{start, divisorOf(800), 1000}, {start + length, 0, 0}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(capture_);
    {
      auto out = openSoundOutput();
      ASSERT_EQ(out->description(), "ALSA (default device)");
      playPaced(*out, c.calls, start + length);
    }
    const auto s = captured();
    const auto found = soundings(s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].halfLength(), samplesOfCycles(length), 0.2e-3 * kRate);
    EXPECT_EQ(s.back(), 0) << "faded out";
  }
}

TEST_F(AlsaOutput, AfterALongSilenceTheThreadSleepsAndTheNextToneIsHeardWhole) {
  // Four seconds of nothing, the program syncing the clock at every frame as it does on the
  // title, then a tone.
  const Cycles toneAt = 4 * kPitHz, end = toneAt + kPitHz / 3;
  auto out = openSoundOutput();
  ASSERT_EQ(out->description(), "ALSA (default device)");
  auto* streaming = dynamic_cast<StreamingSoundOutput*>(out.get());
  ASSERT_NE(streaming, nullptr);
  playPaced(*out, {{toneAt, divisorOf(800), 33}}, end);
  const SoundOutputStats stats = streaming->stats();
  out.reset();

  EXPECT_GE(stats.pauses, 1);
  EXPECT_GE(stats.sleeps, 1);
  EXPECT_EQ(stats.underruns, 0) << "a planned stop is no underrun";
  const auto s = captured();
  // Fed all along, the device would have had the whole session; sleeping, it missed most of the
  // silence.
  EXPECT_LT(double(s.size()), samplesOfCycles(end) - 2 * kRate);
  const auto found = soundings(s);
  ASSERT_EQ(found.size(), 1u);
  const double expected = frequencyOfDivisor(divisorOf(800));
  EXPECT_NEAR(crossingFrequency(s, found[0].first + 240, found[0].last - 240), expected, expected * 0.005);
  EXPECT_NEAR(found[0].halfLength(), samplesOfCycles(33 * kPlayerTickCycles), 0.2e-3 * kRate);
}

TEST_F(AlsaOutput, WithoutADeviceThePlayIsSilent) {
  std::ofstream(dir_ / "asound.conf") << "# no devices at all\n";
  // Where PulseAudio's library is present it is tried next: point it at a server that is not there.
  std::ofstream(dir_ / "client.conf") << "autospawn = no\n";
  env_.set("PULSE_CLIENTCONFIG", (dir_ / "client.conf").string());
  env_.set("PULSE_SERVER", "unix:" + (dir_ / "no-server").string());
  auto out = openSoundOutput();
  EXPECT_EQ(out->description().rfind("none (silent)", 0), 0u) << out->description();
  out->syncClock(0, monotonicNs());
  out->toneStarted(0, divisorOf(800), 33);
  out->stopped(kPlayerTickCycles, true);
  EXPECT_FALSE(fs::exists(capture_));
}

}  // namespace
}  // namespace kalbosh
