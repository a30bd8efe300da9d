// The terminal program inside GNU screen with its default settings, itself inside tmux, read with
// capture-pane -e: GNU screen shows no 24-bit colour, so the program must pick colours it does
// show, and the three marks of a guess stand on three different colours.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/support/held_clock_game.h"
#include "tests/support/pane_capture.h"
#include "tests/support/script_run.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

namespace kalbosh {
namespace {

using namespace std::chrono_literals;
using testing::quoted;
using testing::runIn;

constexpr int kWidth = 100, kHeight = 30;

class ScreenInTmux {
 public:
  ScreenInTmux() {
    // No COLORTERM from the terminal running the tests, and no ~/.screenrc: screen as installed.
    const std::string inner = "cd " + quoted(KALBOSH_PICTURE_DIR) +
                              " && env -u COLORTERM HOME=" + quoted(dir_.path()) +
                              " SCREENDIR=" + quoted(dir_ / "screens") + " screen -q " +
                              quoted(KALBOSH_HELD_CLOCK_BIN) + " " + testing::kHeldClock + "; sleep 30";
    runIn(dir_.path(), "mkdir -m 700 screens");
    tmux("new-session -d -x " + std::to_string(kWidth) + " -y " + std::to_string(kHeight) + " " +
         testing::quoted(std::filesystem::path(inner)));
  }
  // A screen whose window closes detaches and runs on, with the game: it is told to quit first,
  // and tmux and the folder of screen's socket go only once it has.
  ~ScreenInTmux() {
    screen("-X quit");
    testing::waitFor([&] { return screen("-ls").find("No Sockets") != std::string::npos; }, 10s);
    tmux("kill-server");
  }
  std::string screen(const std::string& args) const {
    return runIn(dir_.path(), "SCREENDIR=" + quoted(dir_ / "screens") + " screen " + args + " 2>&1").out;
  }
  std::string tmux(const std::string& args) const {
    return runIn(dir_.path(), "TERM=xterm-256color LC_ALL=C.UTF-8 tmux -S " + quoted(dir_ / "socket") +
                                  " -f /dev/null " + args + " 2>&1")
        .out;
  }
  void type(const std::string& text) {
    tmux("send-keys -l -- " + testing::quoted(std::filesystem::path(text)));
  }
  std::string text() const { return tmux("capture-pane -p"); }
  testing::PaneGrid cells() const { return testing::parseCapture(tmux("capture-pane -p -e")); }

 private:
  testing::TempDir dir_;
};

// A cell of the page (1-based), centred in the pane as the program places it.
testing::PaneCell pageCell(const testing::PaneGrid& grid, int row, int column) {
  const std::size_t r = static_cast<std::size_t>((kHeight - 25) / 2 + row - 1);
  const std::size_t c = static_cast<std::size_t>((kWidth - 80) / 2 + column - 1);
  return r < grid.size() && c < grid[r].size() ? grid[r][c] : testing::PaneCell{};
}

TEST(GnuScreen, MarksStandOnThreeDifferentColours) {
  ASSERT_FALSE(runIn(".", "command -v screen").out.empty()) << "GNU screen (Debian's screen) is needed";
  const std::string secret = testing::secretWord("idle\nkey x\nidle\n");
  const std::string guess = testing::threeMarkGuess(secret);
  ASSERT_FALSE(guess.empty()) << secret;
  // The marks the runner gives each box: the background of its letter.
  const testing::Page scored =
      testing::headlessPage("idle\nkey x\nidle\ntype " + guess + "\nkey Enter\nidle\n");
  ASSERT_EQ(scored.attrs.size(), 25u);

  ScreenInTmux terminal;
  ASSERT_TRUE(
      testing::waitFor([&] { return terminal.text().find("secret word in six") != std::string::npos; }, 10s))
      << terminal.text();
  terminal.type("x");
  ASSERT_TRUE(testing::waitFor([&] { return terminal.text().find("PRESS ESC") != std::string::npos; }, 10s))
      << terminal.text();
  terminal.type(guess);
  terminal.tmux("send-keys Enter");
  // Row 1 of the board: boxes on rows 3 to 5, letters on row 4 in columns 30, 35, ... 50.
  auto boxesShown = [&] {
    const testing::PaneGrid grid = terminal.cells();
    for (int p = 0; p < 5; ++p)
      if (pageCell(grid, 4, 30 + 5 * p).glyph != static_cast<char32_t>(guess[static_cast<std::size_t>(p)]) ||
          pageCell(grid, 5, 28 + 5 * p).glyph != U'\u2514')
        return false;
    return true;
  };
  ASSERT_TRUE(testing::waitFor(boxesShown, 10s)) << terminal.tmux("capture-pane -p -e");
  ASSERT_TRUE(testing::waitFor(
      [&] { return pageCell(terminal.cells(), 3, 48).bg == pageCell(terminal.cells(), 4, 50).bg; }, 5s));

  const testing::PaneGrid grid = terminal.cells();
  std::map<int, std::string> colourOfMark;  // the runner's background number to what screen shows
  for (int p = 0; p < 5; ++p) {
    const int mark = testing::attribute(scored.attrs, 4, 30 + 5 * p) >> 4 & 7;
    const testing::PaneCell letter = pageCell(grid, 4, 30 + 5 * p), corner = pageCell(grid, 3, 28 + 5 * p);
    EXPECT_FALSE(letter.bg.empty()) << "box " << p + 1 << " shows the terminal's default background";
    EXPECT_EQ(corner.bg, letter.bg) << "box " << p + 1 << " is not in one colour";
    auto [known, fresh] = colourOfMark.emplace(mark, letter.bg);
    EXPECT_EQ(known->second, letter.bg) << "two boxes of one mark in different colours";
  }
  ASSERT_EQ(colourOfMark.size(), 3u);
  const std::set<std::string> shown = {colourOfMark[2], colourOfMark[6], colourOfMark[7]};
  EXPECT_EQ(shown.size(), 3u) << "green " << colourOfMark[2] << ", orange " << colourOfMark[6] << ", white "
                              << colourOfMark[7];
  terminal.tmux("send-keys Escape");
}

}  // namespace
}  // namespace kalbosh
