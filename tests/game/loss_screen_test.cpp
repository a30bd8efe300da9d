/*
 * Runs the loss screen on a fake machine and checks the three things it leaves behind: the
 * coloured text page, the recorded speaker tones and the generator state. The colour tests keep
 * their own integer model of the random generator and advance it in step with the screen, two
 * draws per copy. That makes the order of draws part of the contract, along with the finished
 * picture. The tones are read back only after the console has been given time to finish them.
 */
#include "game/loss_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text_console_test_access.h"
#include "tests/support/fake_ports.h"
#include "tests/support/page_text.h"

namespace kalbosh {
namespace {

using testing::rowText;

using testing::FakeMachine;

constexpr std::uint32_t kTwoTo24 = 1u << 24;

// The generator's step, written out from its definition.
std::uint32_t nextState(std::uint32_t s) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * 16598013u + 12820163u) % kTwoTo24);
}
// floor(state / 2^24 * 7), exactly.
int sevenths(std::uint32_t s) { return static_cast<int>((static_cast<std::uint64_t>(s) * 7) >> 24); }

struct LossScreen : ::testing::Test {
  FakeMachine m;
  Program program{m.console, {}};
  // Puts the secret word in directly, so no new game has to run and the generator is not touched
  // here.
  void SetUp() override {
    m.console.setTextMode();
    program.vars.game.secretWord = "SHIRT";
  }
  const Page& page() const { return m.console.page(); }
};

// The 55 characters start at column 14 and so end at 14 + 55 - 1 = 68. Attribute 8E hex is the
// blink bit 80 hex plus yellow, 14, on black.
TEST_F(LossScreen, RevealsTheWordOnRow25InBlinkingYellow) {
  EXPECT_EQ(runLossScreen(program), ShellState::newGame);
  const std::string message = "SORRY, YOU DIDN'T GUESS THE WORD. THE WORD WAS \"SHIRT\".";
  ASSERT_EQ(message.size(), 55u);
  EXPECT_EQ(rowText(page(), 25, 14, 68), message);
  for (int c = 14; c <= 68; ++c) EXPECT_EQ(cellAttr(page(), 25, c), 0x8E) << "column " << c;
  // The rest of row 25 keeps the blanks of the cleared screen, light grey on black.
  for (int c : {1, 13, 69, 80}) {
    EXPECT_EQ(cellChar(page(), 25, c), ' ') << "column " << c;
    EXPECT_EQ(cellAttr(page(), 25, c), 0x07) << "column " << c;
  }
}

TEST_F(LossScreen, CoversRows1To24With384CopiesThatStayReadable) {
  runLossScreen(program);
  int copies = 0;
  for (int c = 1; c <= 76; c += 5)
    for (int r = 1; r <= 24; ++r) {
      ++copies;
      EXPECT_EQ(rowText(page(), r, c, c + 4), "SHIRT") << "row " << r << " column " << c;
      std::uint8_t attr = cellAttr(page(), r, c);
      for (int k = 1; k < 5; ++k) EXPECT_EQ(cellAttr(page(), r, c + k), attr);
      // Attribute 4A hex, for instance, splits into foreground 10 and background 4. Foregrounds 7
      // to 13 and backgrounds 0 to 6 share no value, so a copy cannot vanish into its own
      // background.
      int foreground = attr & 0x0F, background = (attr >> 4) & 0x07;
      EXPECT_EQ(attr & 0x80, 0) << "no copy blinks";
      EXPECT_GE(foreground, 7);
      EXPECT_LE(foreground, 13);
      EXPECT_LE(background, 6);
    }
  EXPECT_EQ(copies, 384);
}

TEST_F(LossScreen, DrawsEachCopysBackgroundBeforeItsForeground) {
  // The list includes both ends of the 24-bit state range, 0 and FFFFFF hex.
  for (std::uint32_t start : {0u, 327680u, 0x58F5C3u, 0xFFFFFFu}) {
    TextConsoleTestAccess::setRandomState(m.console, start);
    runLossScreen(program);
    std::uint32_t s = start;
    // Columns are the outer loop because the copies run down all 24 rows before moving right;
    // swapping the loops would pair draws with the wrong cells.
    for (int c = 1; c <= 76; c += 5)
      for (int r = 1; r <= 24; ++r) {
        s = nextState(s);
        int background = sevenths(s);
        s = nextState(s);
        int foreground = sevenths(s) + 7;
        ASSERT_EQ(cellAttr(page(), r, c), background * 16 + foreground)
            << "state " << start << ", row " << r << " column " << c;
      }
    EXPECT_EQ(m.console.randomState(), s) << "768 draws in all";
  }
}

TEST_F(LossScreen, FirstCopiesFromTheStartState) {
  // From 327680 the first four draws are 11837123, 8949370, 9722709 and 4858052 / 2^24:
  // 0.7055, 0.5334, 0.5795, 0.2896 -> backgrounds 4 and 4, foregrounds 7 + 3 and 7 + 2.
  TextConsoleTestAccess::setRandomState(m.console, 327680);
  runLossScreen(program);
  EXPECT_EQ(cellAttr(page(), 1, 1), 4 * 16 + 10);
  EXPECT_EQ(cellAttr(page(), 2, 1), 4 * 16 + 9);
}

TEST_F(LossScreen, PlaysTheFallingSweepOf2300ShortTones) {
  runLossScreen(program);
  m.console.waitForTonesToEnd();
  auto tones = m.speaker.tones();
  // Bases fall from 1999 to 19 in steps of 90, which makes 23, each with 50 pairs: 23 x 50 x 2 =
  // 2300.
  ASSERT_EQ(tones.size(), 2300u);
  for (const auto& t : tones) EXPECT_EQ(t.length, 1) << "every tone lasts one player tick";
  // Whole-number division, as in 1193180 / 2050 = 582.
  auto divisor = [](int hz) { return 1193180 / hz; };
  EXPECT_EQ(tones[0].divisor, divisor(2050));
  EXPECT_EQ(tones[1].divisor, divisor(2050));
  EXPECT_EQ(tones[98].divisor, divisor(2099)) << "pair 50 of the first base: 1999 + 100";
  EXPECT_EQ(tones[99].divisor, divisor(2197)) << "and 1999 + 198";
  EXPECT_EQ(tones[100].divisor, divisor(1960)) << "the next base is 90 Hz lower";
  EXPECT_EQ(tones[2298].divisor, divisor(119));
  EXPECT_EQ(tones[2299].divisor, divisor(217));
  std::size_t n = 0;
  for (int i = 1999; i >= 1; i -= 90)
    for (int t = 1; t <= 50; ++t) {
      ASSERT_EQ(tones[n++].divisor, divisor(50 + t + i)) << "base " << i << " step " << t;
      ASSERT_EQ(tones[n++].divisor, divisor(48 + 3 * t + i)) << "base " << i << " step " << t;
    }
}

TEST_F(LossScreen, LeavesTypedKeysForTheNextGame) {
  m.type("q");
  EXPECT_EQ(runLossScreen(program), ShellState::newGame);
  EXPECT_EQ(m.console.pollKey(), "q");
}

}  // namespace
}  // namespace kalbosh
