// Plays the terminal program in a real terminal emulator (tmux): what the player sees, what is
// left on the screen at the end, and the terminal settings before and after.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pane_capture.h"
#include "tests/support/script_run.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kalbosh::testing::PaneCell;
using kalbosh::testing::PaneGrid;
using kalbosh::testing::parseCapture;
using kalbosh::testing::quoted;
using kalbosh::testing::readFile;
using kalbosh::testing::runIn;
using kalbosh::testing::TempDir;
using kalbosh::testing::waitFor;

// A tmux server of its own with one pane running a plain shell.
class TmuxTerminal {
 public:
  static constexpr int kWidth = 100, kHeight = 30;
  TmuxTerminal() {
    tmux("new-session -d -x " + std::to_string(kWidth) + " -y " + std::to_string(kHeight) + " " +
         quoted("env PS1='$ ' sh"));
    waitFor([&] { return text().find('$') != std::string::npos; }, 5s);
  }
  ~TmuxTerminal() { tmux("kill-server"); }
  const fs::path& dir() const { return dir_.path(); }
  std::string tmux(const std::string& args) const {
    return runIn(dir_.path(), "TERM=xterm-256color LC_ALL=C.UTF-8 tmux -S " + quoted(dir_ / "socket") +
                                  " -f /dev/null " + args + " 2>&1")
        .out;
  }
  void type(const std::string& line) { tmux("send-keys -l -- " + quoted(fs::path(line))); }
  void key(const std::string& name) { tmux("send-keys " + name); }
  void enter(const std::string& line) {
    type(line);
    key("Enter");
  }
  std::string text() const { return tmux("capture-pane -p"); }
  PaneGrid cells() const { return parseCapture(tmux("capture-pane -p -e")); }

 private:
  TempDir dir_;
};

// The page as the headless runner shows it after the script, rows of glyphs.
std::vector<std::u32string> headlessScreen(const std::string& script) {
  const std::string out =
      runIn(KALBOSH_PICTURE_DIR, quoted(KALBOSH_HEADLESS_BIN) + " - <<'EOF'\n" + script + "screen\nEOF").out;
  const auto screens = kalbosh::testing::parseScriptOutput(-1, out).screens;
  return screens.empty() ? std::vector<std::u32string>{} : screens.back();
}

// The page's rows as the pane shows them, centred in the bigger pane.
std::vector<std::u32string> pageOnPane(const PaneGrid& grid) {
  constexpr std::size_t top = (TmuxTerminal::kHeight - 25) / 2, left = (TmuxTerminal::kWidth - 80) / 2;
  std::vector<std::u32string> rows;
  for (std::size_t r = 0; r < 25; ++r) {
    std::u32string row;
    for (std::size_t c = 0; c < 80; ++c) {
      const std::size_t pr = top + r, pc = left + c;
      row += pr < grid.size() && pc < grid[pr].size() ? grid[pr][pc].glyph : U' ';
    }
    rows.push_back(row);
  }
  return rows;
}

bool sameRows(std::vector<std::u32string> a, std::vector<std::u32string> b) {
  auto trim = [](std::u32string& s) {
    while (!s.empty() && s.back() == U' ') s.pop_back();
  };
  for (auto& s : a) trim(s);
  for (auto& s : b) trim(s);
  return a == b;
}

const PaneCell& pageCell(const PaneGrid& grid, int row, int column) {
  static const PaneCell blank;
  std::size_t pr = static_cast<std::size_t>((TmuxTerminal::kHeight - 25) / 2 + row - 1);
  std::size_t pc = static_cast<std::size_t>((TmuxTerminal::kWidth - 80) / 2 + column - 1);
  return pr < grid.size() && pc < grid[pr].size() ? grid[pr][pc] : blank;
}

class TmuxPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(fs::path(KALBOSH_PICTURE_DIR) / "KALBOSH.QZ1")) << "pictures not built";
    ASSERT_FALSE(runIn(KALBOSH_PICTURE_DIR, "command -v tmux").out.empty()) << "tmux is needed";
    title_ = headlessScreen("idle\n");
    ASSERT_EQ(title_.size(), 25u);
  }
  // Starts the program with its pid recorded, and the settings and status written afterwards.
  void start() {
    std::string d = quoted(terminal_.dir());
    terminal_.enter("cd " + quoted(KALBOSH_PICTURE_DIR) + "; stty -g > " + d + "/before; sh -c 'echo $$ > " +
                    d + "/pid; exec " + KALBOSH_TERMINAL_BIN + "'; echo \"status $?\"; stty -g > " + d +
                    "/after");
  }
  bool titleShown() {
    return waitFor([&] { return sameRows(pageOnPane(terminal_.cells()), title_); }, 10s);
  }
  bool ended() {
    return waitFor(
        [&] { return fs::exists(terminal_.dir() / "after") && !readFile(terminal_.dir() / "after").empty(); },
        10s);
  }
  std::string settings(const char* which) { return readFile(terminal_.dir() / which); }

  TmuxTerminal terminal_;
  std::vector<std::u32string> title_;
};

TEST_F(TmuxPlay, TitleGameScoredRowAndFarewell) {
  start();
  ASSERT_TRUE(titleShown()) << terminal_.text();

  terminal_.type("x");  // any key but F1 and Esc starts a game
  auto board = headlessScreen("idle\nkey x\nidle\n");
  ASSERT_TRUE(waitFor([&] { return sameRows(pageOnPane(terminal_.cells()), board); }, 10s))
      << terminal_.text();

  terminal_.type("crane");
  terminal_.key("Enter");
  // The first guess lands in board row 1 (rows 3 to 5), letters on row 4 in columns 30, 35, ... 50.
  const std::string white = "38;2;255;255;255";
  const std::vector<std::string> boxColours = {"48;2;170;170;170", "48;2;0;170;0", "48;2;170;85;0"};
  auto scored = [&] {
    PaneGrid grid = terminal_.cells();
    for (int p = 0; p < 5; ++p) {
      const PaneCell& letter = pageCell(grid, 4, 30 + 5 * p);
      const PaneCell& corner = pageCell(grid, 3, 28 + 5 * p);
      if (letter.glyph != U"CRANE"[p] || letter.fg != white || corner.glyph != U'\u250C') return false;
      if (std::find(boxColours.begin(), boxColours.end(), letter.bg) == boxColours.end()) return false;
      if (corner.bg != letter.bg) return false;  // the whole box in the mark's colours
    }
    return true;
  };
  ASSERT_TRUE(waitFor(scored, 10s)) << terminal_.tmux("capture-pane -p -e");

  terminal_.key("Escape");
  ASSERT_TRUE(ended()) << terminal_.text();
  std::string screen = terminal_.text();
  // The farewell stays on the normal screen, the shell's prompt below it.
  std::size_t bye = screen.find("Bye-bye!");
  ASSERT_NE(bye, std::string::npos) << screen;
  std::size_t status = screen.find("status 0", bye);
  EXPECT_NE(status, std::string::npos) << screen;
  EXPECT_NE(screen.find('$', status), std::string::npos) << screen;
  EXPECT_EQ(settings("after"), settings("before"));
  EXPECT_FALSE(settings("before").empty());
}

// A terminal without an alternate screen (GNU screen's default, some emulators) keeps the last
// frame where it stands: the exit page goes below it, each row from the left edge, and nothing of
// the old page stands beside it.
TEST_F(TmuxPlay, WithoutAnAlternateScreenTheExitPageStartsAtTheLeftOfAFreshLine) {
  terminal_.tmux("set-window-option -g alternate-screen off");
  start();
  ASSERT_TRUE(titleShown()) << terminal_.text();
  terminal_.key("Escape");
  ASSERT_TRUE(ended()) << terminal_.text();
  std::vector<std::string> lines;
  std::stringstream pane(terminal_.text());
  for (std::string line; std::getline(pane, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  std::size_t status = 0;
  while (status < lines.size() && lines[status].find("status 0") == std::string::npos) ++status;
  ASSERT_LT(status, lines.size()) << terminal_.text();
  // The farewell page: its first row, then the row the cursor stood on, then the shell.
  ASSERT_GE(status, 2u) << terminal_.text();
  EXPECT_EQ(lines[status - 2], " Bye-bye!") << terminal_.text();
  EXPECT_EQ(lines[status - 1], "") << terminal_.text();
}

// Black outside the palette's reach: 24-bit black, or the 256-colour black of index 16.
bool surroundBlack(const PaneCell& cell) { return cell.bg == "48;2;0;0;0" || cell.bg == "48;5;16"; }

// The cells left of the page on every page row (what capture-pane shows of the surround).
bool surroundShowsBlack(const PaneGrid& grid) {
  constexpr int top = (TmuxTerminal::kHeight - 25) / 2, left = (TmuxTerminal::kWidth - 80) / 2;
  for (int r = top; r < top + 25; ++r)
    for (int c = 0; c < left; ++c) {
      std::size_t pr = static_cast<std::size_t>(r), pc = static_cast<std::size_t>(c);
      if (pr >= grid.size() || pc >= grid[pr].size() || !surroundBlack(grid[pr][pc])) return false;
    }
  return true;
}

TEST_F(TmuxPlay, KeysTypedWhileTooSmallArriveWhenTheWindowFitsAgain) {
  start();
  ASSERT_TRUE(titleShown()) << terminal_.text();
  EXPECT_TRUE(surroundShowsBlack(terminal_.cells())) << terminal_.tmux("capture-pane -p -e");
  terminal_.type("x");
  auto board = headlessScreen("idle\nkey x\nidle\n");
  ASSERT_TRUE(waitFor([&] { return sameRows(pageOnPane(terminal_.cells()), board); }, 10s));

  terminal_.tmux("resize-window -x 60 -y 20");
  ASSERT_TRUE(waitFor([&] { return terminal_.text().find("bigger") != std::string::npos; }, 10s))
      << terminal_.text();
  terminal_.type("cr");
  terminal_.key("BSpace");
  terminal_.type("ran");
  // The keys are in the program's input before the resize, so it reads them at the notice.
  terminal_.tmux("resize-window -x " + std::to_string(TmuxTerminal::kWidth) + " -y " +
                 std::to_string(TmuxTerminal::kHeight));
  auto typed = headlessScreen("idle\nkey x\nidle\ntype cr\nkey Backspace\ntype ran\nidle\n");
  ASSERT_TRUE(waitFor([&] { return sameRows(pageOnPane(terminal_.cells()), typed); }, 10s))
      << terminal_.text();
  // Drawn again after the resize, the surround is black as well.
  EXPECT_TRUE(surroundShowsBlack(terminal_.cells())) << terminal_.tmux("capture-pane -p -e");
  terminal_.key("Escape");
  ASSERT_TRUE(ended()) << terminal_.text();
}

// Left alone for a while, the program sleeps through the frames of its polling loops; a key
// typed then is taken as at once, on the title and on the questions and answers alike.
TEST_F(TmuxPlay, KeysAfterALongStillnessAreTaken) {
  start();
  ASSERT_TRUE(titleShown()) << terminal_.text();
  const auto stillness = 1500ms;  // longer than the longest sleep of a still page

  std::this_thread::sleep_for(stillness);
  terminal_.key("F1");
  // The texts inside the frame; the frame's shaded edge and the blinking prompt stay out of it.
  auto inside = [](std::vector<std::u32string> rows) {
    rows.resize(25);
    std::vector<std::u32string> texts;
    for (std::size_t r = 1; r < 24; ++r)
      if (r != 3) texts.push_back(rows[r].size() > 2 ? rows[r].substr(2, rows[r].size() - 4) : U"");
    return texts;
  };
  const auto faq = inside(headlessScreen("idle\nkey F1\nwait 100\n"));
  auto faqShown = [&] { return sameRows(inside(pageOnPane(terminal_.cells())), faq); };
  ASSERT_TRUE(waitFor(faqShown, 10s)) << terminal_.text();

  std::this_thread::sleep_for(stillness);
  terminal_.type("q");  // back to the title
  ASSERT_TRUE(titleShown()) << terminal_.text();

  std::this_thread::sleep_for(stillness);
  terminal_.type("x");
  auto board = headlessScreen("idle\nkey x\nidle\n");
  ASSERT_TRUE(waitFor([&] { return sameRows(pageOnPane(terminal_.cells()), board); }, 10s))
      << terminal_.text();
  terminal_.key("Escape");
  ASSERT_TRUE(ended()) << terminal_.text();
  EXPECT_NE(terminal_.text().find("status 0"), std::string::npos) << terminal_.text();
}

class TmuxSignal : public TmuxPlay, public ::testing::WithParamInterface<int> {};

TEST_P(TmuxSignal, TerminalSettingsComeBack) {
  start();
  ASSERT_TRUE(titleShown()) << terminal_.text();
  int pid = std::atoi(readFile(terminal_.dir() / "pid").c_str());
  ASSERT_GT(pid, 0);
  kill(pid, GetParam());
  ASSERT_TRUE(ended()) << terminal_.text();
  EXPECT_EQ(settings("after"), settings("before"));
  // Off the alternate screen: the command line that started the program is visible again.
  EXPECT_NE(terminal_.text().find("stty -g"), std::string::npos);
  EXPECT_NE(terminal_.text().find("status " + std::to_string(128 + GetParam())), std::string::npos)
      << terminal_.text();
}

INSTANTIATE_TEST_SUITE_P(Signals, TmuxSignal, ::testing::Values(SIGTERM, SIGHUP), [](const auto& instance) {
  return instance.param == SIGTERM ? "SIGTERM" : "SIGHUP";
});

}  // namespace
