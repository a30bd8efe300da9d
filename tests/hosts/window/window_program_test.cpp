// kalbosh-window under an X server of the test's own: its pixels against the headless runner's
// PNG files for the same keys, the PC monitor's box at window sizes, closing, and no display.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "tests/support/window_shots.h"
#include "tests/support/x_display.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::Box;
using testing::closestTo;
using testing::enlarged;
using testing::headlessPngs;
using testing::kHeldClock;
using testing::kWindowPatience;
using testing::Shot;
using testing::Started;
using testing::XServer;

// What SDL's libraries leave at the exit, for the sanitizer builds.
constexpr const char* kLeaks = "suppressions=" KALBOSH_SDL_LEAKS ":print_suppressions=0";

bool exitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

class WindowProgram : public ::testing::Test {
 protected:
  static std::vector<std::pair<std::string, std::string>> environment(const XServer& x) {
    return testing::windowEnvironment(x, kLeaks);
  }
  std::string errors() const { return testing::readFile(dir_ / "errors.txt"); }

  testing::TempDir dir_;
};

// At a whole multiple of 720x400 with square pixels the window is the headless PNG enlarged:
// the title, and the board after a scored row, for the same keys and the same held clock.
TEST_F(WindowProgram, TheTitleAndAScoredRowAreTheHeadlessPngsEnlarged) {
  XServer x(1600, 1000);  // the first window: 1440x800, twice the page
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  headlessPngs(dir_.path(), "idle\npng " + (dir_ / "title.png").string() +
                                "\nkey Enter\nidle\ntype crane\nkey Enter\nidle\npng " +
                                (dir_ / "row.png").string() + "\n");
  Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_HELD_CLOCK_BIN, kHeldClock, "--square-pixels"},
                  environment(x), dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();

  EXPECT_EQ(closestTo(x, window, enlarged(dir_ / "title.png", 2), dir_ / "shot.rgb"), 0) << "the title";
  // xdotool's type takes the rest of its line as text: the keys go one command each.
  for (const char* keys : {"key Return", "type --delay 30 crane", "key Return"})
    ASSERT_TRUE(testing::sendKeys(x, window, keys));
  EXPECT_EQ(closestTo(x, window, enlarged(dir_ / "row.png", 2), dir_ / "shot.rgb"), 0) << "the scored row";

  ASSERT_TRUE(testing::sendKeys(x, window, "key Escape"));
  EXPECT_TRUE(exitedWith(program.status(), 0)) << errors();
}

TEST_F(WindowProgram, TheMonitorsProportionsFillTheWindowAndARefitFollowsEachResize) {
  XServer x(1600, 1000);  // the first window: 1067x800, 800 lines at 4:3
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN}, environment(x), dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();

  struct Size {
    int width, height;  // 0: the first size, as the program chose it
    Box box;            // the title's blue, the whole page
  };
  for (const Size& s : {Size{0, 0, {0, 0, 1067, 800}}, Size{1200, 600, {200, 0, 800, 600}},
                        Size{800, 900, {0, 150, 800, 600}}, Size{960, 720, {0, 0, 960, 720}}}) {
    if (s.width) {
      const std::string size = std::to_string(s.width) + " " + std::to_string(s.height);
      ASSERT_EQ(
          x.run(std::string("xdotool windowsize --sync ").append(window).append(" ").append(size)).status, 0);
    }
    Box box;
    const bool fits = testing::waitFor(
        [&] {
          const Shot shot = testing::shotOf(x, window, dir_ / "shot.rgb");
          if (s.width && (shot.width != s.width || shot.height != s.height)) return false;
          box = testing::litBox(shot);
          return testing::nearlyAt(box, s.box);
        },
        kWindowPatience, std::chrono::milliseconds(100));
    EXPECT_TRUE(fits) << "window " << s.width << "x" << s.height << ": the page at " << testing::describe(box)
                      << ", not at " << testing::describe(s.box);
  }
}

TEST_F(WindowProgram, ClosingTheWindowEndsTheProgramAtOnceWithStatusZero) {
  XServer x(1600, 1000);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN}, environment(x), dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();
  // In the middle of a game, with the guess field waiting.
  for (const char* keys : {"key Return", "type --delay 30 abc"})
    ASSERT_TRUE(testing::sendKeys(x, window, keys));
  ASSERT_EQ(x.run(std::string("python3 ") + KALBOSH_CLOSE_WINDOW + " " + window).status, 0);
  EXPECT_TRUE(exitedWith(program.status(), 0)) << errors();
  EXPECT_EQ(errors(), "");
}

// A screen left on the title blanks as the desktop has it, as with the terminal and the browser:
// the X server's screen saver comes while the window waits for a key.
TEST_F(WindowProgram, LetsTheScreenSaverComeWhileItWaits) {
  XServer x(1600, 1000);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string saver = std::string("python3 ") + KALBOSH_SCREEN_SAVER;
  ASSERT_EQ(x.run(saver + " timeout 1").status, 0);
  Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN}, environment(x), dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();
  EXPECT_TRUE(testing::waitFor([&] { return x.run(saver + " state").out == "on\n"; }, kWindowPatience,
                               std::chrono::milliseconds(200)))
      << "the screen saver was kept off";
}

// A folder named with an escape sequence and a bell, which holds no pictures: the missing title
// ends the program with one line that names the folder with those bytes escaped.
TEST_F(WindowProgram, AMissingPictureEndsItWithOneLineThatEscapesTheFoldersControlBytes) {
  XServer x(1600, 1000);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const fs::path folder = dir_ / "evil\x1b]0;TITLE\x07";
  Started program(dir_.path(), {KALBOSH_WINDOW_BIN, "--no-record", "--pictures", folder.string()},
                  environment(x), dir_ / "errors.txt");
  EXPECT_TRUE(exitedWith(program.status(), 1)) << errors();
  const std::string said = errors();
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_EQ(said.find('\a'), std::string::npos) << said;
  EXPECT_NE(said.find("KALBOSH.QZ1 in "), std::string::npos) << said;
  EXPECT_NE(said.find("/evil\\x1B]0;TITLE\\x07: "), std::string::npos) << said;
}

struct NoDisplay {
  const char* what;
  std::vector<std::pair<std::string, std::string>> environment;
  const char* said;  // how the line ends: what was wrong, where the display was looked for
};

class WindowWithoutDisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(WindowWithoutDisplay, SaysSoInOneLineAndExitsWithStatusOne) {
  testing::TempDir dir;
  std::vector<std::pair<std::string, std::string>> environment = GetParam().environment;
  environment.emplace_back("SDL_VIDEODRIVER", "");
  // Wayland's library says on its own line where this is not set.
  environment.emplace_back("XDG_RUNTIME_DIR", dir.path().string());
  environment.emplace_back("LSAN_OPTIONS", kLeaks);
  Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN}, environment, dir / "errors.txt");
  EXPECT_TRUE(exitedWith(program.status(), 1));
  const std::string errors = testing::readFile(dir / "errors.txt");
  EXPECT_EQ(errors.rfind("kalbosh-window: cannot open a window: ", 0), 0u) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  const std::string said = std::string(GetParam().said) + "\n";
  EXPECT_TRUE(errors.ends_with(said)) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, WindowWithoutDisplay,
    ::testing::Values(
        NoDisplay{"none named",
                  {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                  ": no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        NoDisplay{"no server there", {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", ""}}, " (DISPLAY=:9999)"},
        NoDisplay{"neither server there",
                  {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", "kalbosh-none"}},
                  " (DISPLAY=:9999, WAYLAND_DISPLAY=kalbosh-none)"}));

}  // namespace
}  // namespace kalbosh

namespace kalbosh {
namespace {

// Only the window links SDL: the terminal programs run where SDL is absent.
TEST(WindowLinks, SdlIsTheWindowsAloneAmongThePrograms) {
  auto needs = [](const char* program) {
    return testing::runIn(".", std::string("readelf -d ") + testing::quoted(program) + " | grep NEEDED").out;
  };
  EXPECT_NE(needs(KALBOSH_WINDOW_BIN).find("libSDL2"), std::string::npos) << "the window's own";
  for (const char* program : {KALBOSH_TERMINAL_BIN, KALBOSH_HEADLESS_BIN, KALBOSH_PICTURE_BIN})
    EXPECT_EQ(needs(program).find("SDL"), std::string::npos) << program;
}

}  // namespace
}  // namespace kalbosh
