// kalbosh-window's full screen under an X server of the test's own, with a window manager
// (openbox, as on a desktop) and without one: F11 and Alt+Enter switch it, and `--fullscreen`
// starts in it; the picture covers the screen in the monitor's proportions, comes back where
// and as large as it was, and the keys never reach the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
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
using testing::describe;
using testing::kWindowPatience;
using testing::nearlyAt;
using testing::Shot;
using testing::Started;
using testing::XServer;

// What SDL's libraries leave at the exit, for the sanitizer builds.
constexpr const char* kLeaks = "suppressions=" KALBOSH_SDL_LEAKS ":print_suppressions=0";

// The screen of every test: the first window 1067x800 at 4:3 (1440x800 with square pixels),
// and in full screen the 4:3 box 1333x1000 centred on black.
constexpr int kScreenWidth = 1600, kScreenHeight = 1000;
constexpr Box kScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr Box kFirstWindowsPicture{0, 0, 1067, 800};
constexpr Box kFullScreenPicture{133, 0, 1333, 1000};

// A key that switches full screen, as xdotool names it.
struct Switch {
  const char* name;
  const char* keys;
};
const Switch kSwitches[] = {{"F11", "key F11"}, {"AltEnter", "key alt+Return"}};

class WindowFullscreen : public ::testing::Test {
 protected:
  static std::vector<std::pair<std::string, std::string>> environment(const XServer& x) {
    return testing::windowEnvironment(x, kLeaks);
  }
  std::string errors() const { return testing::readFile(dir_ / "errors.txt"); }
  fs::path shotFile() const { return dir_ / "shot.rgb"; }

  // Waits until the window is at `place` with its lit pixels in `picture`; says where they were.
  ::testing::AssertionResult showsAt(const XServer& x, const std::string& window, const Box& place,
                                     const Box& picture) const {
    Box at, lit;
    const bool shown = testing::waitFor(
        [&] {
          at = testing::placeOf(x, window);
          const Shot shot = testing::shotOf(x, window, shotFile());
          if (at.width != place.width || at.height != place.height || shot.width != place.width) return false;
          lit = testing::litBox(shot);
          return at.x == place.x && at.y == place.y && nearlyAt(lit, picture);
        },
        kWindowPatience, std::chrono::milliseconds(100));
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the window at " << describe(at) << " with its picture at " << describe(lit) << ", not at "
           << describe(place) << " with it at " << describe(picture);
  }

  // Where the window is once it has the first window's size; where it was last, when it never has.
  static Box firstWindowsPlace(const XServer& x, const std::string& window) {
    Box place;
    testing::waitFor(
        [&] {
          place = testing::placeOf(x, window);
          return place.width == kFirstWindowsPicture.width && place.height == kFirstWindowsPicture.height;
        },
        kWindowPatience);
    return place;
  }

  testing::TempDir dir_;
};

// Whether a window manager runs beside the X server.
struct Desktop {
  const char* name;
  bool windowManager;
};
void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }
const Desktop kDesktops[] = {{"WindowManager", true}, {"BareXServer", false}};
struct SwitchOn {
  Desktop desktop;
  Switch key;
};
void PrintTo(const SwitchOn& on, std::ostream* out) { *out << on.key.name << " on " << on.desktop.name; }

std::vector<SwitchOn> switchesOnDesktops() {
  std::vector<SwitchOn> cases;
  for (const Desktop& desktop : kDesktops)
    for (const Switch& key : kSwitches) cases.push_back({desktop, key});
  return cases;
}

// In full screen the window covers the screen with the picture in the monitor's proportions,
// centred on black; the same key again gives back the window where and as large as it was. On a
// bare X server, where no window manager grants full screen, the window covers it itself.
class FullscreenSwitch : public WindowFullscreen, public ::testing::WithParamInterface<SwitchOn> {};

TEST_P(FullscreenSwitch, CoversTheScreenAtFourToThreeAndGivesTheWindowBack) {
  XServer x(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::optional<testing::WindowManager> manager;
  if (GetParam().desktop.windowManager) manager.emplace(x, dir_.path());
  ASSERT_TRUE(!manager || manager->managing()) << "openbox did not start";
  Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN}, environment(x), dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();

  const Box first = firstWindowsPlace(x, window);
  ASSERT_TRUE(showsAt(x, window, first, kFirstWindowsPicture)) << "the first window";
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(testing::sendKeys(x, window, GetParam().key.keys));
    EXPECT_TRUE(showsAt(x, window, kScreen, kFullScreenPicture)) << "in full screen, round " << round;
    ASSERT_TRUE(testing::sendKeys(x, window, GetParam().key.keys));
    EXPECT_TRUE(showsAt(x, window, first, kFirstWindowsPicture)) << "out of full screen, round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenSwitch, ::testing::ValuesIn(switchesOnDesktops()),
                         [](const ::testing::TestParamInfo<SwitchOn>& on) {
                           return std::string(on.param.desktop.name) + on.param.key.name;
                         });

class FullscreenStart : public WindowFullscreen, public ::testing::WithParamInterface<Desktop> {};

TEST_P(FullscreenStart, WhenAskedAndLeavesToTheFirstWindow) {
  XServer x(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::optional<testing::WindowManager> manager;
  if (GetParam().windowManager) manager.emplace(x, dir_.path());
  ASSERT_TRUE(!manager || manager->managing()) << "openbox did not start";
  Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN, "--fullscreen"}, environment(x),
                  dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();

  EXPECT_TRUE(showsAt(x, window, kScreen, kFullScreenPicture)) << "from the start";
  ASSERT_TRUE(testing::sendKeys(x, window, "key F11"));
  EXPECT_TRUE(showsAt(x, window, firstWindowsPlace(x, window), kFirstWindowsPicture)) << "out of full screen";
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenStart, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop>& desktop) { return desktop.param.name; });

// With square pixels at twice the page the window is the headless PNG enlarged. Out of full
// screen again, it is that PNG again, pixel for pixel, also where no window manager runs (the
// window then covered the screen itself). The keys never reach the game: at the
// title an F11 that the game read would start a game, and the F1 after it would not open the
// questions and answers. (Alt+Enter has no PC key code, so the key map would drop it anyway.)
class FullscreenKeys : public WindowFullscreen, public ::testing::WithParamInterface<SwitchOn> {};

TEST_P(FullscreenKeys, LeaveThePageAsItWasAndAreNeverTheGames) {
  const SwitchOn& c = GetParam();
  XServer x(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::optional<testing::WindowManager> manager;
  if (c.desktop.windowManager) manager.emplace(x, dir_.path());
  ASSERT_TRUE(!manager || manager->managing()) << "openbox did not start";
  // The questions and answers wait for a key once before their text.
  testing::headlessPngs(dir_.path(), "idle\npng " + (dir_ / "title.png").string() +
                                         "\nkey F1\nidle\nwait 50\nidle\npng " + (dir_ / "faq.png").string() +
                                         "\n");
  Started program(KALBOSH_PICTURE_DIR,
                  {KALBOSH_WINDOW_HELD_CLOCK_BIN, testing::kHeldClock, "--square-pixels"}, environment(x),
                  dir_ / "errors.txt");
  const std::string window = testing::kalboshWindow(x);
  ASSERT_FALSE(window.empty()) << "no window: " << errors();
  const Shot title = testing::enlarged(dir_ / "title.png", 2);
  ASSERT_EQ(testing::closestTo(x, window, title, shotFile()), 0) << "the title";
  const Box first = testing::placeOf(x, window);

  ASSERT_TRUE(testing::sendKeys(x, window, c.key.keys));
  EXPECT_TRUE(
      testing::waitFor([&] { return testing::placeOf(x, window).width == kScreenWidth; }, kWindowPatience))
      << "no full screen";
  ASSERT_TRUE(testing::sendKeys(x, window, c.key.keys));
  EXPECT_TRUE(testing::waitFor(
      [&] {
        const Box at = testing::placeOf(x, window);
        return at.x == first.x && at.y == first.y && at.width == first.width && at.height == first.height;
      },
      kWindowPatience))
      << "the window not back at " << describe(first);
  EXPECT_EQ(testing::closestTo(x, window, title, shotFile()), 0) << "the title after full screen";
  // The page that F1 brings is drawn after both switches, into the window as it is now.
  ASSERT_TRUE(testing::sendKeys(x, window, "key F1"));
  EXPECT_EQ(testing::closestTo(x, window, testing::enlarged(dir_ / "faq.png", 2), shotFile()), 0)
      << "the questions and answers after full screen and back";
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenKeys, ::testing::ValuesIn(switchesOnDesktops()),
                         [](const ::testing::TestParamInfo<SwitchOn>& on) {
                           return std::string(on.param.desktop.name) + on.param.key.name;
                         });

}  // namespace
}  // namespace kalbosh
