// kalbosh-held-clock: the terminal program with its time of day held still, as the headless
// runner's `clock` holds it, so that a test knows the secret words and the random colours it
// will show. Silent; reads its pictures from the current folder.
//
//   kalbosh-held-clock HH:MM:SS.hh [--colours palette|24bit|256|16]

#include <csignal>
#include <cstdio>
#include <string>

#include "console/console_error.h"
#include "console/text_console.h"
#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/terminal_signals.h"
#include "shell/run_shell.h"
#include "tests/programs/held_clock_host.h"

namespace {

using namespace kalbosh;
using testing::HeldClock;

struct Silence final : Speaker {
  void toneStarted(Cycles, std::uint16_t, std::uint16_t) override {}
  void stopped(Cycles, bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
  TimeOfDay time{};
  std::optional<ColourStrategy> colours;
  if (argc >= 2)
    std::sscanf(argv[1], "%d:%d:%d.%d", &time.hours, &time.minutes, &time.seconds, &time.hundredths);
  if (argc == 4 && std::string(argv[2]) == "--colours") colours = colourStepNamed(argv[3], false);
  if (argc < 2 || (argc != 2 && !colours)) {
    std::fprintf(stderr, "usage: kalbosh-held-clock HH:MM:SS.hh [--colours palette|24bit|256|16]\n");
    return 2;
  }
  if (std::string reason; !TerminalSession::usable(reason)) {
    std::fprintf(stderr, "kalbosh-held-clock: %s\n", reason.c_str());
    return 1;
  }
  Silence silence;
  TerminalSession session({});
  if (colours) session.setColourStep(*colours);
  session.useGlyphs(localeCharset().utf8 ? GlyphSet::utf8 : GlyphSet::ascii);
  HeldClock clock(session, time);
  try {
    session.open();
    TextConsole console(Ports{session, session, silence, clock}, programConsoleOptions("."));
    try {
      runShell(console);
    } catch (const ProgramEnd&) {
      return 0;
    }
  } catch (const TerminalSignalled& s) {
    session.restore(nullptr);
    std::signal(s.signal, SIG_DFL);
    std::raise(s.signal);
    return 128 + s.signal;
  } catch (...) {
    session.restore(nullptr);
    return 1;
  }
  return 0;
}
