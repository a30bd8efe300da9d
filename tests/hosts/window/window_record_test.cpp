// kalbosh-window's record under an X server of the test's own: a friend's challenge played and
// won shows the figures in the window's title and, at the end, the record on standard output; a
// sitting ended after a scored row (the window closed, a hangup, the X server gone) counts the
// game as lost.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/record/challenge_code.h"
#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_display.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::kWindowPatience;
using testing::Started;
using testing::XServer;

// The generator's state after the reseed at 12:00:00.50, whose game's word is SHIRT.
const std::string kShirtCode = challengeCode(0x58F500);

class WindowRecord : public ::testing::Test {
 protected:
  // The program with its standard output kept, the record in the test's own state folder.
  std::vector<std::string> command(const std::string& arguments) const {
    return {"/bin/sh", "-c",
            "exec " + testing::quoted(KALBOSH_WINDOW_BIN) + " " + arguments + " >" +
                testing::quoted(dir_ / "out.txt")};
  }
  std::vector<std::pair<std::string, std::string>> environment(const XServer& x) const {
    return {{"DISPLAY", x.display()},
            {"WAYLAND_DISPLAY", ""},
            {"SDL_VIDEODRIVER", ""},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XDG_STATE_HOME", (dir_ / "state").string()}};
  }
  std::string record() const { return testing::readFile(dir_ / "state" / "kalbosh" / "record"); }
  std::string errors() const { return testing::readFile(dir_ / "errors.txt"); }
  testing::TempDir dir_;
};

TEST_F(WindowRecord, AWonChallengeShowsInTheTitleAndOnStandardOutput) {
  XServer x(1600, 1000);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  Started program(KALBOSH_PICTURE_DIR, command("--challenge " + kShirtCode), environment(x),
                  dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();
  for (const char* keys : {"key Return", "type --delay 30 shirt", "key Return"})
    ASSERT_TRUE(testing::sendKeys(x, window, keys));
  std::string title;
  const bool shown = testing::waitFor(
      [&] {
        title = x.run("xdotool getwindowname " + window).out;
        return title == "Kalbosh: 1 played, 100% won, streak 1 (best 1)\n";
      },
      kWindowPatience, std::chrono::milliseconds(100));
  EXPECT_TRUE(shown) << title;
  ASSERT_EQ(x.run(std::string("python3 ") + KALBOSH_CLOSE_WINDOW + " " + window).status, 0);
  const std::optional<int> status = program.status();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << errors();
  const std::string out = testing::readFile(dir_ / "out.txt");
  EXPECT_EQ(
      out.rfind("Your record: 1 game played, 100% won, current streak 1, best streak 1, 1 challenge\n", 0),
      0u)
      << out;
  EXPECT_NE(out.find("Kalbosh 1/6\n\n\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("kalbosh-window --challenge " + kShirtCode + "\n"), std::string::npos) << out;
  EXPECT_NE(record().find("last-game won challenge " + kShirtCode), std::string::npos) << record();
}

// However the sitting is ended from outside after a scored row, the game counts as lost.
struct Ending {
  const char* name;
  int status;        // the program's exit status
  const char* line;  // what it says on standard error, or nothing
  void (*end)(XServer& x, const std::string& window, const Started& program);
};
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
const Ending kEndings[] = {
    {"TheWindowClosed", 0, "",
     [](XServer& x, const std::string& window, const Started&) {
       ASSERT_EQ(x.run(std::string("python3 ") + KALBOSH_CLOSE_WINDOW + " " + window).status, 0);
     }},
    // The terminal it was started from closed.
    {"AHangup", 0, "",
     [](XServer&, const std::string&, const Started& program) { kill(program.pid(), SIGHUP); }},
    // The X server gone under it: the session ended, the server killed.
    {"TheDisplayGone", 1, "kalbosh-window: the connection to the display was lost\n",
     [](XServer& x, const std::string&, const Started&) { x.stop(); }},
};

class WindowLeft : public WindowRecord, public ::testing::WithParamInterface<Ending> {};

// The board after the challenge's first guess as the headless runner draws it: the row scored.
TEST_P(WindowLeft, AfterAScoredRowCountsTheGameAsLost) {
  std::ofstream(dir_ / "row.script") << "challenge " << kShirtCode
                                     << "\nkey Enter\nidle\ntype sheet\nkey Enter\n"
                                     << "idle\npng " << (dir_ / "row.png").string() << "\n";
  ASSERT_EQ(testing::runIn(dir_.path(), std::string(KALBOSH_HEADLESS_BIN) + " --pictures " +
                                            testing::quoted(KALBOSH_PICTURE_DIR) + " row.script")
                .status,
            0);
  const testing::DecodedPng row = testing::decodePng(dir_ / "row.png");
  XServer x(1600, 1000);  // the first window: 1440x800 with square pixels, twice the page
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  Started program(KALBOSH_PICTURE_DIR, command("--square-pixels --challenge " + kShirtCode), environment(x),
                  dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();
  for (const char* keys : {"key Return", "type --delay 30 sheet", "key Return"})
    ASSERT_TRUE(testing::sendKeys(x, window, keys));
  // Scored: the window shows the headless board, each of its pixels twice over.
  const bool scored = testing::waitFor(
      [&] {
        const testing::Shot shot = testing::shotOf(x, window, dir_ / "shot.rgb");
        if (shot.width != row.width * 2 || shot.height != row.height * 2) return false;
        for (int y = 0; y < shot.height; ++y)
          for (int xx = 0; xx < shot.width; ++xx)
            for (int c = 0; c < 3; ++c)
              if (shot.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                            static_cast<std::size_t>(xx)) *
                               3 +
                           static_cast<std::size_t>(c)] !=
                  row.rgb[(static_cast<std::size_t>(y / 2) * static_cast<std::size_t>(row.width) +
                           static_cast<std::size_t>(xx / 2)) *
                              3 +
                          static_cast<std::size_t>(c)])
                return false;
        return true;
      },
      kWindowPatience, std::chrono::milliseconds(100));
  ASSERT_TRUE(scored) << "the row was not scored";
  GetParam().end(x, window, program);
  const std::optional<int> status = program.status();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == GetParam().status) << errors();
  EXPECT_EQ(errors(), GetParam().line);
  EXPECT_NE(record().find("played 1\nwon 0\ncurrent-streak 0\n"), std::string::npos) << record();
  EXPECT_NE(record().find("challenges 1\n"), std::string::npos) << record();
  EXPECT_EQ(testing::readFile(dir_ / "out.txt").rfind("Your record: 1 game played, 0% won", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowLeft, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& ending) { return ending.param.name; });

}  // namespace
}  // namespace kalbosh
