// The window's tones through SDL's disk audio driver, against the headless runner's WAV for the
// same keys and the same held clock: the same tones, at the same moments after the first, as
// long and at the same pitch. The recording starts where SDL's device opens, which is no moment
// of the game, so the onsets are compared from the first tone on.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/audio_signal_analysis.h"
#include "tests/support/held_clock_game.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::kHeldClock;
using testing::Sounding;

// What SDL's libraries leave at the exit, for the sanitizer builds.
constexpr const char* kLeaks = "suppressions=" KALBOSH_SDL_LEAKS ":print_suppressions=0";
// Within a few milliseconds: the recording's samples come from the same synthesiser, and only
// its mapping of machine time to the device may have moved in a busy moment.
constexpr double kOnsetSamples = 0.005 * testing::kRate;
constexpr std::size_t kHalfSecond = 24000;  // samples
constexpr int kAttempts = 3;

std::vector<std::int16_t> wavSamples(const fs::path& wav) {
  std::vector<std::int16_t> s = testing::rawSamples(wav);
  s.erase(s.begin(), s.begin() + 22);  // the 44 bytes of the header
  return s;
}

double pitch(const std::vector<std::int16_t>& s, const Sounding& t) {
  const std::size_t quarter = (t.last - t.first) / 4;
  return testing::crossingFrequency(s, t.first + quarter, t.last - quarter);
}

// Plays the row in a window of its own, recorded through SDL's disk driver into `heard`.
void playRow(const testing::XServer& x, const testing::TempDir& dir, const std::vector<Sounding>& tones,
             std::vector<std::int16_t>& heard) {
  testing::Started program(KALBOSH_PICTURE_DIR,
                           {KALBOSH_WINDOW_HELD_CLOCK_BIN, kHeldClock, "--square-pixels", "--sound", "sdl"},
                           {{"DISPLAY", x.display()},
                            {"WAYLAND_DISPLAY", ""},
                            {"SDL_VIDEODRIVER", ""},
                            {"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", (dir / "window.raw").string()},
                            {"LSAN_OPTIONS", kLeaks}},
                           dir / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << testing::readFile(dir / "errors.txt");
  for (const char* keys : {"key Return", "type --delay 30 crane", "key Return"})
    ASSERT_TRUE(testing::sendKeys(x, window, keys));
  // The recording holds the row's tones once the window has played them all, and half a second
  // of the silence after them (the guess field plays its last tone while it already waits).
  testing::waitFor(
      [&] {
        heard = testing::rawSamples(dir / "window.raw");
        const std::vector<Sounding> found = testing::soundings(heard);
        return found.size() >= tones.size() && heard.size() > found.back().last + kHalfSecond;
      },
      testing::kWindowPatience, std::chrono::milliseconds(200));
  ASSERT_TRUE(testing::sendKeys(x, window, "key Escape"));
  const std::optional<int> status = program.status();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  heard = testing::rawSamples(dir / "window.raw");
}

TEST(WindowSound, TheScoredRowsTonesAreTheHeadlessRunnersFromTheFirstOn) {
  testing::TempDir dir;
  testing::XServer x(1600, 1000);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::ofstream(dir / "row.script")
      << "clock " << kHeldClock << "\nidle\nkey Enter\nidle\ntype crane\nkey Enter\nidle\nwait 3000\nsound "
      << (dir / "row.wav").string() << "\n";
  const testing::CommandOutcome headless =
      testing::runIn(dir.path(), std::string(KALBOSH_HEADLESS_BIN) + " --pictures " +
                                     testing::quoted(KALBOSH_PICTURE_DIR) + " row.script");
  ASSERT_EQ(headless.status, 0) << headless.out;

  const std::vector<std::int16_t> expected = wavSamples(dir / "row.wav");
  const std::vector<Sounding> tones = testing::soundings(expected);
  ASSERT_FALSE(tones.empty()) << "the headless run sounds nothing";

  // SDL fills a gap in its queue with silence and does not say so, and on a busy machine the
  // queue can run dry between two tones: the later tones then come that much late, which the
  // recording cannot tell from the game's own rests. Such a run is played again, a few times.
  std::vector<std::int16_t> heard;
  std::vector<Sounding> found;
  const auto onsetsAsExpected = [&] {
    if (found.size() != tones.size()) return false;
    for (std::size_t i = 0; i < tones.size(); ++i)
      if (std::abs((found[i].halfFirst - found[0].halfFirst) - (tones[i].halfFirst - tones[0].halfFirst)) >
          kOnsetSamples)
        return false;
    return true;
  };
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    fs::remove(dir / "window.raw");
    playRow(x, dir, tones, heard);
    if (HasFatalFailure()) return;
    found = testing::soundings(heard);
    if (onsetsAsExpected()) break;
  }
  std::string listed;
  for (const std::vector<Sounding>* list : {static_cast<const std::vector<Sounding>*>(&found), &tones}) {
    listed += list == &found ? "heard:" : "\nexpected:";
    for (const Sounding& t : *list)
      listed += " " + std::to_string(static_cast<long>(t.halfFirst)) + "+" +
                std::to_string(static_cast<long>(t.halfLength()));
  }
  ASSERT_EQ(found.size(), tones.size()) << listed;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i + 1));
    EXPECT_NEAR(found[i].halfFirst - found[0].halfFirst, tones[i].halfFirst - tones[0].halfFirst,
                kOnsetSamples)
        << "its onset after the first";
    EXPECT_NEAR(found[i].halfLength(), tones[i].halfLength(), kOnsetSamples) << "its length";
    EXPECT_NEAR(pitch(heard, found[i]), pitch(expected, tones[i]), pitch(expected, tones[i]) * 0.01)
        << "its pitch";
  }
}

}  // namespace
}  // namespace kalbosh
