// The runner's `tones` lists the same tones wherever it stands in a script: the runner keeps
// them only while a `tones` is still ahead, and drops what one has printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/ending_scenario.h"

namespace kalbosh::testing {
namespace {

std::vector<std::string> toneLines(const ScriptRun& t) {
  std::vector<std::string> lines;
  for (const ToneEvent& e : t.tones)
    lines.push_back(e.stop ? "stop " + std::to_string(e.tick)
                           : "tone " + std::to_string(e.tick) + " " + std::to_string(e.length) + " " +
                                 std::to_string(e.divisor));
  return lines;
}

TEST(RunnerTones, OneTonesAtTheEndListsWhatTonesAfterEveryGuessList) {
  EndingPictures pictures;
  const std::string game = toFirstGuess() + sixWrongGuesses() + "idle\n";
  // `tones` takes no machine time, so one after every idle changes nothing else.
  std::string split;
  for (std::size_t at = 0, next; (next = game.find("idle\n", at)) != std::string::npos; at = next + 5)
    split += game.substr(at, next + 5 - at) + "tones\n";
  const ScriptRun once = runScript(game + "tones\n", pictures.path());
  const ScriptRun often = runScript(split + "tones\n", pictures.path());
  ASSERT_EQ(once.status, 0);
  // The board's five tones and rests for each of six guesses, and the sweep of the loss.
  EXPECT_GT(once.tones.size(), 6u * 10u + 100u);
  // Nothing twice, nothing lost: each `tones` lists only what started since the last.
  EXPECT_EQ(toneLines(often), toneLines(once));
}

}  // namespace
}  // namespace kalbosh::testing
