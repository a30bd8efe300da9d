// From start-up through the title to its three exits, and the endings of a picture that
// cannot be read, played through the headless runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/game_pictures.h"
#include "tests/support/memory_image_file.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::block;
using testing::paddedRow;
using testing::plainLines;
using testing::ScriptRun;
using testing::TempDir;

// Starts the game on made-up pictures in a folder of the test's own and checks what the screen,
// the plain lines and the tones come to. A test first calls writePictures(), deletes one picture
// if it wants that failure, then passes run() a script of waits, keys and queries. Since the title
// page is nothing but the letter T, the screen alone tells whether it is up.
const auto& kPictures = testing::kGamePictures;

class StartupFlow : public ::testing::Test {
 protected:
  // Every picture a page of one glyph in one colour: the title T on blue, the FAQ F on green, ...
  void writePictures() {
    // The attribute grows by 0x10 a picture, which leaves its low half alone: 0x1F for T, 0x2F for
    // F, up to 0x8F for the last. The 4000 bytes are 2000 cells, 80 by 25, of a character and an
    // attribute each.
    for (int i = 0; i < 8; ++i)
      testing::writeMemoryImage(dir / kPictures[i], {0xFD, 0xB800, 0, 4000},
                                testing::uniformCells(2000, static_cast<std::uint8_t>("TFabcdef"[i]),
                                                      static_cast<std::uint8_t>(0x1F + 0x10 * i)));
  }
  ScriptRun run(std::string_view script) { return testing::runScript(script, dir.path()); }
  static bool showsTitle(const std::vector<std::string>& screen) {
    // The row count comes first because all_of is true of an empty list, so a run with no screen
    // block would pass for the title.
    return screen.size() == 25 && std::all_of(screen.begin(), screen.end(),
                                              [](const std::string& r) { return r == std::string(80, 'T'); });
  }
  static bool showsRow(const std::vector<std::string>& screen, std::string_view text) {
    return std::any_of(screen.begin(), screen.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
  }
  static void expectMissingFile(const ScriptRun& r) {
    const auto screen = block(r, "screen");
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[0], paddedRow("Missing file!"));
    for (int row = 2; row <= 25; ++row)
      EXPECT_EQ(screen[static_cast<std::size_t>(row - 1)], paddedRow("")) << row;
    const auto lines = plainLines(r);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ended");
    // With a line such as "tone 1234 165 1535" the search from index 5 skips the blank after the
    // first word and finds the one after the tick, at 9. What is compared is " 165 1535", so the
    // tick may be anything.
    EXPECT_EQ(lines[1].substr(lines[1].find(' ', 5)), " 165 1535") << lines[1];
  }
  TempDir dir;
};

TEST_F(StartupFlow, TheTitleStaysUpWhileNoKeyIsPressed) {
  writePictures();
  const ScriptRun r = run("wait 5000\nscreen\n");
  EXPECT_TRUE(showsTitle(block(r, "screen")));
  EXPECT_EQ(plainLines(r), std::vector<std::string>{"running"});
}

class KeyStartingAGame : public StartupFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyStartingAGame, StartsAGameAndIsNotTypedIntoTheField) {
  writePictures();
  const ScriptRun r = run(std::string("idle\nkey ") + GetParam() + "\nidle\nscreen\n");
  const auto screen = block(r, "screen");
  EXPECT_FALSE(showsTitle(screen));
  // A letter handed on to the game would have taken the place of a dot.
  EXPECT_TRUE(showsRow(screen, "│.....│")) << "the entry field still shows its five dots";
  EXPECT_EQ(plainLines(r), std::vector<std::string>{"running"});
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyStartingAGame,
                         ::testing::Values("a", "Q", "Enter", "Up", "F2", "F12", "Backspace", "Tab", "Space",
                                           "Alt+X", "Shift+F1"));

TEST_F(StartupFlow, F1OpensTheFaqAndAnyKeyThereGoesBackToTheTitle) {
  writePictures();
  const ScriptRun r = run("idle\nkey F1\nidle\nscreen\nkey x\nidle\nscreen\n");
  const auto faq = block(r, "screen", 0);
  EXPECT_FALSE(showsTitle(faq));
  EXPECT_TRUE(showsTitle(block(r, "screen", 1)));
}

TEST_F(StartupFlow, AltKeypad219OpensTheFaqLikeF1) {
  writePictures();
  const ScriptRun f1 = run("idle\nkey F1\nidle\nscreen\n");
  const ScriptRun code = run("idle\nkey Code:219\nidle\nscreen\n");
  EXPECT_EQ(block(code, "screen"), block(f1, "screen"));
  // Two title pages would be equal as well; this rules out that both keys were ignored.
  EXPECT_FALSE(showsTitle(block(code, "screen")));
}

TEST_F(StartupFlow, AMissingFaqPictureEndsWithMissingFile) {
  writePictures();
  std::filesystem::remove(dir / "kalbosh.QZ2");
  expectMissingFile(run("idle\nkey F1\nidle\nscreen\ntones\n"));
}

TEST_F(StartupFlow, AMissingTitlePictureNeverShowsTheTitle) {
  writePictures();
  std::filesystem::remove(dir / "KALBOSH.QZ1");
  // No key is sent: the failure has to come while starting up, before the title.
  expectMissingFile(run("idle\nscreen\ntones\n"));
}

TEST_F(StartupFlow, EscEndsWithTheFarewellInWhiteOnBlack) {
  writePictures();
  const ScriptRun r = run("idle\nkey Esc\nidle\nscreen\nattrs\ncursor\ntones\n");
  const auto screen = block(r, "screen");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0], paddedRow(" Bye-bye!"));
  EXPECT_EQ(screen[1], paddedRow(""));
  std::string white;
  for (int i = 0; i < 80; ++i) white += "0F";
  for (const auto& row : block(r, "attrs")) EXPECT_EQ(row, white);
  // `tones` was asked for too, so two lines mean that leaving with Esc made no sound.
  EXPECT_EQ(plainLines(r), (std::vector<std::string>{"ended", "cursor 3 1"}));
}

}  // namespace
}  // namespace kalbosh
