// kalbosh-window-held-clock: the window program with its time of day held still, as the
// headless runner's `clock` holds it, so that a test knows the secret words and the random
// colours it will show. Reads its pictures from the current folder.
//
//   kalbosh-window-held-clock HH:MM:SS.hh [--square-pixels] [--sound sdl|none]

#include <cstdio>
#include <memory>
#include <string>

#include "console/console_error.h"
#include "console/text_console.h"
#include "hosts/window/sdl_sound.h"
#include "hosts/window/window_screen.h"
#include "hosts/window/window_session.h"
#include "shell/run_shell.h"
#include "tests/programs/held_clock_host.h"

namespace {

using namespace kalbosh;
using testing::HeldClock;

}  // namespace

int main(int argc, char** argv) {
  TimeOfDay time{};
  ScreenOptions screen;
  WindowSound sound = WindowSound::none;
  bool understood = argc >= 2 && std::sscanf(argv[1], "%d:%d:%d.%d", &time.hours, &time.minutes,
                                             &time.seconds, &time.hundredths) == 4;
  for (int i = 2; understood && i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--square-pixels")
      screen.shape = PixelShape::square;
    else if (option == "--sound" && i + 1 < argc && windowSoundNamed(argv[i + 1]))
      sound = *windowSoundNamed(argv[++i]);
    else
      understood = false;
  }
  if (!understood) {
    std::fprintf(stderr,
                 "usage: kalbosh-window-held-clock HH:MM:SS.hh [--square-pixels] [--sound sdl|none]\n");
    return 2;
  }
  std::unique_ptr<SoundOutput> speaker;
  try {
    WindowScreen window(screen);
    speaker = openWindowSound(sound);
    WindowSession session(
        window, [&speaker](Cycles machine, Nanoseconds real) { speaker->syncClock(machine, real); });
    HeldClock clock(session, time);
    TextConsole console(Ports{session, session, *speaker, clock}, programConsoleOptions("."));
    try {
      runShell(console);
    } catch (const ProgramEnd&) {
      return 0;
    } catch (const WindowClosed&) {
      return 0;
    }
  } catch (const WindowUnavailable& e) {
    std::fprintf(stderr, "kalbosh-window-held-clock: cannot open a window: %s\n", e.what());
    return 1;
  }
  return 0;
}
