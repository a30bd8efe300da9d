// kalbosh: the word game on this terminal.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "console/console_error.h"
#include "console/text_console.h"
#include "platform/audio/sound_output.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_signals.h"
#include "shell/run_shell.h"

namespace {

void printHelp(const kalbosh::SoundOutput& sound) {
  std::printf(
      "Usage: kalbosh [--help | --version]\n"
      "\n"
      "Kalbosh, a word game for the PC text screen: guess a secret word of five letters in six tries.\n"
      "Run it in a terminal of at least 80 columns by 25 rows.\n"
      "\n"
      "Keys: on the title, F1 shows the questions and answers, Esc ends the program and any other\n"
      "key starts a game. In a game, type five letters A to Z, Backspace takes one back, Enter makes\n"
      "the guess, Esc ends the program. At the winner's prompt any key starts a new game.\n"
      "Ctrl-C ends the program at once, leaving its page on the screen; Ctrl-Z suspends it and\n"
      "fg brings it back where it stood. Ctrl+Pause is the PC's Ctrl-Break, as on the PC.\n"
      "\n"
      "Pictures read from the current directory (names in any case): KALBOSH.QZ1, kalbosh.QZ2,\n"
      "win1.bsv to win6.bsv.\n"
      "\n"
      "Sound output: %s\n",
      sound.description().c_str());
}

void usage() { std::fprintf(stderr, "usage: kalbosh [--help | --version]\n"); }

[[noreturn]] void dieOf(int sig) {
  // With the default action back in place, raising the signal ends the process by it, so the
  // parent sees a death by signal rather than an exit code. The last line runs only if the raise
  // returns, as with a blocked signal; SIGINT (2) then gives 130.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong command line exits with 2, a failure to run with 1.
  if (argc > 2) {
    usage();
    return 2;
  }
  if (argc == 2) {
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("kalbosh %s\n", KALBOSH_VERSION);
      return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
      printHelp(*kalbosh::openSoundOutput());
      return 0;
    }
    usage();
    return 2;
  }
  if (auto reason = kalbosh::TerminalSession::unusableReason()) {
    std::fprintf(stderr, "kalbosh: %s; run it in a terminal\n", reason->c_str());
    return 1;
  }

  // For exceptions that no handler catches, such as one leaving another thread: the catch blocks
  // below never see those. A terminate handler must not return, hence the abort.
  std::set_terminate([] {
    kalbosh::emergencyRestore();
    std::abort();
  });
  // Declared before the session built from it, so it is destroyed after it.
  auto sound = kalbosh::openSoundOutput();
  kalbosh::TerminalSession session(*sound);
  try {
    // Inside the outer try, so that a failure while opening also goes through the restoring
    // handlers.
    session.open();
    kalbosh::TextConsole console(kalbosh::Ports{session, session, *sound, session},
                                 kalbosh::programConsoleOptions("."));
    // The program's normal end arrives as an exception too. Only that one is caught here; signals,
    // a lost terminal and errors pass on to the outer handlers.
    try {
      kalbosh::runShell(console);
    } catch (const kalbosh::ProgramEnd&) {
      if (int sig = kalbosh::pendingTermination()) dieOf(sig);  // came during the hand-back
      return 0;
    }
  } catch (const kalbosh::TerminalSignalled& s) {
    // An interrupt (Ctrl-C) leaves the page as it stood, as the program's own end does.
    session.restore(s.signal == SIGINT ? session.lastView() : nullptr);
    // Ending by a signal runs no destructors, so the restore has to come first.
    dieOf(s.signal);
  } catch (const kalbosh::TerminalGone&) {
    session.restore(nullptr);
    return 1;
  } catch (const std::exception& e) {
    // Restored before printing, so that the message is not written onto the game's page.
    session.restore(nullptr);
    std::fprintf(stderr, "kalbosh: %s\n", e.what());
    return 1;
  }
  return 0;
}
