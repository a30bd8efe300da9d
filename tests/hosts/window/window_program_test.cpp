// kalbosh-window under an X server of the test's own: its pixels against the headless runner's
// PNG files for the same keys, the PC monitor's box at window sizes, closing, and no display.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_display.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::kWindowPatience;
using testing::Shot;
using testing::Started;
using testing::XServer;

constexpr const char* kHeldClock = "12:00:00.50";
// What SDL's libraries leave at the exit, for the sanitizer builds.
constexpr const char* kLeaks = "suppressions=" KALBOSH_SDL_LEAKS ":print_suppressions=0";

bool exitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// The headless runner's PNG files for a script (after `clock`), named in the script.
void headlessPngs(const fs::path& dir, const std::string& script) {
  std::ofstream(dir / "shots.script") << "clock " << kHeldClock << "\n" << script;
  const testing::CommandOutcome run =
      testing::runIn(dir, std::string(KALBOSH_HEADLESS_BIN) + " --pictures " +
                              testing::quoted(KALBOSH_PICTURE_DIR) + " shots.script");
  ASSERT_EQ(run.status, 0) << run.out;
}

// A PNG file enlarged by `factor` with nearest neighbour.
Shot enlarged(const fs::path& png, int factor) {
  const testing::DecodedPng decoded = testing::decodePng(png);
  Shot shot{decoded.width * factor, decoded.height * factor, {}};
  shot.rgb.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      for (int c = 0; c < 3; ++c)
        shot.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                  static_cast<std::size_t>(x)) *
                     3 +
                 static_cast<std::size_t>(c)] =
            decoded.rgb[(static_cast<std::size_t>(y / factor) * static_cast<std::size_t>(decoded.width) +
                         static_cast<std::size_t>(x / factor)) *
                            3 +
                        static_cast<std::size_t>(c)];
  return shot;
}

// How many pixels differ, or -1 for another size.
long differing(const Shot& a, const Shot& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++n;
  return n;
}

// Waits until the window shows `expected` exactly; the fewest pixels that differed meanwhile.
long closestTo(const XServer& x, const std::string& window, const Shot& expected, const fs::path& file) {
  long fewest = -1;
  testing::waitFor(
      [&] {
        const long d = differing(testing::shotOf(x, window, file), expected);
        if (d >= 0 && (fewest < 0 || d < fewest)) fewest = d;
        return d == 0;
      },
      kWindowPatience, std::chrono::milliseconds(100));
  return fewest;
}

class WindowProgram : public ::testing::Test {
 protected:
  std::vector<std::pair<std::string, std::string>> environment(const XServer& x) const {
    return {{"DISPLAY", x.display()},
            {"WAYLAND_DISPLAY", ""},
            {"SDL_VIDEODRIVER", ""},
            {"SDL_AUDIODRIVER", "dummy"},
            {"LSAN_OPTIONS", kLeaks}};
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

// The box of the picture: the largest of the PC monitor's 4:3 in the window, centred on black.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

Box litBox(const Shot& shot) {
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)) *
          3;
      if (shot.rgb[at] + shot.rgb[at + 1] + shot.rgb[at + 2] < 24) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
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
      ASSERT_EQ(x.run("xdotool windowsize --sync " + window + " " + size).status, 0);
    }
    Box box;
    const bool fits = testing::waitFor(
        [&] {
          const Shot shot = testing::shotOf(x, window, dir_ / "shot.rgb");
          if (s.width && (shot.width != s.width || shot.height != s.height)) return false;
          box = litBox(shot);
          return std::abs(box.x - s.box.x) <= 1 && std::abs(box.y - s.box.y) <= 1 &&
                 std::abs(box.width - s.box.width) <= 1 && std::abs(box.height - s.box.height) <= 1;
        },
        kWindowPatience, std::chrono::milliseconds(100));
    EXPECT_TRUE(fits) << "window " << s.width << "x" << s.height << ": the page at " << box.x << "," << box.y
                      << " " << box.width << "x" << box.height << ", not at " << s.box.x << "," << s.box.y
                      << " " << s.box.width << "x" << s.box.height;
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
