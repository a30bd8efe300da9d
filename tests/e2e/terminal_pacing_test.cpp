// The terminal program's pacing after a scored row, on a pseudo-terminal, its sound played through
// ALSA into a file: the guess field must fall asleep once the row's tones have ended, and every
// tone of the row, the last one too, must last its length and no more.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/audio_signal_analysis.h"
#include "tests/support/process_usage.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using namespace std::chrono_literals;
using namespace kalbosh::testing;

// Whether the program's game thread is seen asleep through `still` on end (it woke not once)
// within `limit`. The terminal's output is read meanwhile, as a terminal would.
bool fallsAsleep(PtyTerminal& terminal, std::chrono::milliseconds still, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  auto since = std::chrono::steady_clock::now();
  long wakeUps = usageOfMainThread(terminal.pid()).wakeUps;
  while (std::chrono::steady_clock::now() < end) {
    terminal.readUntil([] { return false; }, 20ms);
    const long now = usageOfMainThread(terminal.pid()).wakeUps;
    if (now != wakeUps) {
      wakeUps = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= still) {
      return true;
    }
  }
  return false;
}

TEST(TerminalPacing, AfterEachScoredRowTheGuessFieldSleepsAndTheRowsLastToneEndsOnTime) {
  if (!dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
    GTEST_SKIP() << "libasound.so.2 cannot be opened here";
  TempDir dir;
  const std::filesystem::path capture = dir / "capture.raw";
  std::ofstream(dir / "asound.conf") << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \""
                                     << capture.string() << "\"\n  format \"raw\"\n}\n";
  PtyTerminal terminal({.environment = {{"ALSA_CONFIG_PATH", (dir / "asound.conf").string()}}});
  ASSERT_GT(terminal.pid(), 0);
  ASSERT_TRUE(terminal.readUntilShown("secret word in six")) << "no title";
  terminal.type("x");
  ASSERT_TRUE(terminal.readUntilShown("PRESS")) << "no game board";

  // Five wrong guesses: each row's five tones and rests take about 1.7 s, and the guess field
  // waits for the next key all the while. No guess of Qs is a word, so none wins.
  for (int row = 1; row <= 5; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    terminal.type("qqqqq\r");
    // The row's tones and rests take 990 player ticks, 1.7 s; a tone call inside it may wait a
    // third of a second without a wake-up, so the sleep is looked for only once they are due to
    // have ended. A program that spins never sleeps, however long it is watched.
    terminal.readFor(1800ms);
    ASSERT_TRUE(fallsAsleep(terminal, 200ms, 10s)) << "the guess field never slept after the row";
  }
  // The sound may run behind the game where the machine is slow (a sanitizer build on a busy
  // one): the rows are let sound to their end before Esc, so that the close, which need not wait
  // for a lagging device, cuts nothing this test listens for.
  const auto soundEnd = std::chrono::steady_clock::now() + 15s;
  while (soundings(rawSamples(capture)).size() < 25 && std::chrono::steady_clock::now() < soundEnd)
    terminal.readFor(100ms);
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  // Each mark tone lasts 2 clock ticks, 66 player ticks; the rests between them are silent.
  const std::vector<Sounding> heard = soundings(rawSamples(capture));
  ASSERT_EQ(heard.size(), 25u) << "five rows of five tones, with silence between";
  const double length = samplesOfCycles(66 * kPlayerTickCycles);
  for (std::size_t k = 0; k < heard.size(); ++k)
    EXPECT_NEAR(heard[k].halfLength(), length, 0.5e-3 * kRate)
        << "row " << k / 5 + 1 << ", box " << k % 5 + 1;
}

}  // namespace
}  // namespace kalbosh
