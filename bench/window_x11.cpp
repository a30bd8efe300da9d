// kalbosh-window-bench: runs the window program under an X server of its own and prints what it
// costs, beside the terminal program where both have the figure: start to the first frame shown;
// CPU and wake-ups on the title and in the guess field after a scored row; a key to the frame
// that shows it. Figures only; nothing is asserted.
//
//   kalbosh-window-bench      (from the build directory)
//
// The pixels are read with XGetImage and the keys sent as X key events straight to the window,
// so that no tool's start-up counts in a figure. Sound goes nowhere (SDL's dummy driver for the
// window, ALSA's null device for the terminal), with the output's thread running as it would.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process_usage.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace testing = kalbosh::testing;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void figure(const std::string& what, double value, const char* unit, const std::string& beside) {
  std::printf("%-58s %10.2f %-4s (%s)\n", what.c_str(), value, unit, beside.c_str());
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The X server seen from here: the window's pixels, and key presses sent to it.
class Viewer {
 public:
  // Windows come and go between a query and the next request: their errors are no matter.
  explicit Viewer(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~Viewer() {
    if (x_) XCloseDisplay(x_);
  }
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;
  bool open() const { return x_ != nullptr; }

  // The top-level window named "Kalbosh", 0 while there is none.
  Window kalbosh() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(x_, children[i], &name) && name) {
          if (std::string(name) == "Kalbosh") found = children[i];
          XFree(name);
        }
      }
      if (children) XFree(children);
    }
    return found;
  }
  // The pixel at (x, y) of the window, 0xRRGGBB; nothing while it cannot be read.
  long pixel(Window w, int x, int y) {
    XImage* image = XGetImage(x_, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const long p = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
  }
  // A key pressed and let go, as the X server would send it to the focused window.
  void press(Window w, KeySym sym) {
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    for (const int type : {KeyPress, KeyRelease}) {
      XKeyEvent e{};
      e.type = type;
      e.display = x_;
      e.window = w;
      e.root = DefaultRootWindow(x_);
      e.same_screen = True;
      e.keycode = XKeysymToKeycode(x_, sym);
      e.time = CurrentTime;
      XEvent event{};
      event.xkey = e;
      XSendEvent(x_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(x_);
  }

 private:
  Display* x_;
};

// CPU share of one core and wake-ups a second over `span`, all threads together.
struct Idle {
  double cpuPercent = 0, wakeUps = 0;
};
Idle idleOf(pid_t pid, std::chrono::milliseconds span, const std::function<void()>& meanwhile) {
  const auto before = testing::usageOfProcess(pid);
  const auto start = Clock::now();
  while (Clock::now() - start < span) meanwhile();
  const auto after = testing::usageOfProcess(pid);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {(after.cpuSeconds - before.cpuSeconds) / seconds * 100,
          static_cast<double>(after.wakeUps - before.wakeUps) / seconds};
}

std::string beside(const Idle& terminal, bool cpu) {
  char text[64];
  std::snprintf(text, sizeof text, "the terminal's: %.2f", cpu ? terminal.cpuPercent : terminal.wakeUps);
  return text;
}

// The terminal program's title and guess field after a scored row, measured the same way.
struct TerminalIdle {
  Idle title, afterRow;
};
TerminalIdle terminalFigures(std::chrono::milliseconds measure) {
  testing::TempDir dir;
  const std::string conf = (dir / "asound.conf").string();
  if (FILE* f = std::fopen(conf.c_str(), "w")) {
    std::fputs("pcm.!default { type null }\n", f);
    std::fclose(f);
  }
  testing::PtyTerminal t({.environment = {{"ALSA_CONFIG_PATH", conf}}, .program = KALBOSH_TERMINAL_BIN});
  TerminalIdle idle;
  t.readUntilShown("secret word in six", 5s);
  t.readFor(1500ms);  // the sound thread goes to sleep after a second of silence
  idle.title = idleOf(t.pid(), measure, [&] { t.readFor(100ms); });
  t.type("x");
  t.readFor(1000ms);
  t.type("crane\r");
  t.readFor(3500ms);  // the row's tones, then the sound's rest
  idle.afterRow = idleOf(t.pid(), measure, [&] { t.readFor(100ms); });
  t.type("\x1b");
  t.readFor(500ms);
  return idle;
}

}  // namespace

int main() {
  const auto measure = 5000ms;
  testing::XServer x(1600, 1000);
  if (x.display().empty()) {
    std::fprintf(stderr, "kalbosh-window-bench: Xvfb did not start\n");
    return 1;
  }
  Viewer view(x.display());
  if (!view.open()) return 1;
  testing::TempDir dir;
  const std::vector<std::pair<std::string, std::string>> environment = {{"DISPLAY", x.display()},
                                                                        {"WAYLAND_DISPLAY", ""},
                                                                        {"SDL_VIDEODRIVER", ""},
                                                                        {"SDL_AUDIODRIVER", "dummy"}};
  std::printf("%s on Xvfb %s, 1600x1000: a window of 1067x800\n", KALBOSH_WINDOW_BIN, x.display().c_str());

  // Start to the first frame: the centre of the title is its blue.
  std::vector<double> starts;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    testing::Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN}, environment, dir / "errors.txt");
    double shown = -1;
    while (msSince(start) < 20'000 && shown < 0) {
      if (const Window w = view.kalbosh(); w && view.pixel(w, 533, 400) > 0) shown = msSince(start);
      std::this_thread::sleep_for(200us);
    }
    starts.push_back(shown);
  }
  figure("start to the title's first frame shown, median of 5", median(starts), "ms", "-");

  testing::Started program(KALBOSH_PICTURE_DIR, {KALBOSH_WINDOW_BIN}, environment, dir / "errors.txt");
  Window w = 0;
  while (!w) {
    w = view.kalbosh();
    std::this_thread::sleep_for(10ms);
  }
  const pid_t pid = program.pid();
  std::this_thread::sleep_for(2000ms);  // the title up, and the sound at rest after a second
  const Idle title = idleOf(pid, measure, [] { std::this_thread::sleep_for(100ms); });

  // F1 and back, ten times: a key to the frame that shows the other screen (the pixel at the
  // left of the title's row of keys, which the FAQ covers differently).
  std::vector<double> latencies;
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700 + 13 * i));  // each at another point of a frame
    const long before = view.pixel(w, 533, 400);
    const auto sent = Clock::now();
    view.press(w, static_cast<KeySym>(i % 2 == 0 ? XK_F1 : XK_x));
    double took = -1;
    while (msSince(sent) < 2000 && took < 0) {
      if (view.pixel(w, 533, 400) != before) took = msSince(sent);
    }
    latencies.push_back(took);
  }
  figure("a key to the next screen shown, median of 10", median(latencies), "ms", "a display frame: 16.7 ms");
  figure("a key to the next screen shown, most of 10", *std::max_element(latencies.begin(), latencies.end()),
         "ms", "-");

  // A game, a scored row, and the guess field waiting.
  view.press(w, XK_x);
  std::this_thread::sleep_for(1000ms);
  for (const KeySym k : std::initializer_list<KeySym>{XK_c, XK_r, XK_a, XK_n, XK_e, XK_Return}) {
    view.press(w, k);
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(3500ms);  // the row's tones, then the sound's rest
  const Idle afterRow = idleOf(pid, measure, [] { std::this_thread::sleep_for(100ms); });
  view.press(w, XK_Escape);
  program.status();

  const TerminalIdle terminal = terminalFigures(measure);
  figure("CPU idle on the title, all threads", title.cpuPercent, "%", beside(terminal.title, true));
  figure("wake-ups a second on the title, all threads", title.wakeUps, "/s", beside(terminal.title, false));
  figure("CPU idle in the guess field after a scored row", afterRow.cpuPercent, "%",
         beside(terminal.afterRow, true));
  figure("wake-ups a second in the guess field after a scored row", afterRow.wakeUps, "/s",
         beside(terminal.afterRow, false));
  return 0;
}
