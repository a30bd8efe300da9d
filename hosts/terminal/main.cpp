// kalbosh: the word game on this terminal.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "console/console_error.h"
#include "console/text_console.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/terminal_signals.h"
#include "platform/audio/sound_output.h"
#include "platform/pictures/picture_lookup.h"
#include "shell/run_shell.h"
#include "shell/title_screen.h"

namespace {

std::filesystem::path findPictures() {
  return kalbosh::findPictureFolder(kalbosh::kTitlePicture, kalbosh::programFolder(),
                                    {KALBOSH_INSTALLED_PICTURES, KALBOSH_BUILT_PICTURES});
}

void printHelp(const kalbosh::SoundOutput& sound) {
  const std::string pictures = std::filesystem::absolute(findPictures()).lexically_normal().string();
  std::printf(
      "Usage: kalbosh [--pictures DIR | --help | --version]\n"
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
      "Pictures (names in any case): KALBOSH.QZ1, kalbosh.QZ2, win1.bsv to win6.bsv, read from the\n"
      "current directory when it holds KALBOSH.QZ1, else from those installed with the program;\n"
      "--pictures DIR reads them from DIR only. Picture folder: %s\n"
      "\n"
      "Sound output: %s\n",
      pictures.c_str(), sound.description().c_str());
}

void usage() { std::fprintf(stderr, "usage: kalbosh [--pictures DIR | --help | --version]\n"); }

[[noreturn]] void dieOf(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path pictures;
  if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) {
    pictures = argv[2];
    argc = 1;
  }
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

  if (pictures.empty()) pictures = findPictures();
  std::set_terminate([] {
    kalbosh::emergencyRestore();
    std::abort();
  });
  auto sound = kalbosh::openSoundOutput();
  // Sound follows the picture: the output hears of every pacing of machine time.
  kalbosh::TerminalSession session(
      [&sound](kalbosh::Cycles machine, kalbosh::Nanoseconds real) { sound->syncClock(machine, real); });
  try {
    session.open();
    kalbosh::TextConsole console(kalbosh::Ports{session, session, *sound, session},
                                 kalbosh::programConsoleOptions(pictures));
    try {
      kalbosh::runShell(console);
    } catch (const kalbosh::ProgramEnd& end) {
      if (int sig = kalbosh::pendingTermination()) dieOf(sig);  // came during the hand-back
      if (!end.error) return 0;
      // The terminal is back by now, so the line stays below the final page.
      std::fprintf(stderr, "kalbosh: %s\n", kalbosh::describeErrorEnding(*end.error).c_str());
      return 1;
    }
  } catch (const kalbosh::TerminalSignalled& s) {
    // An interrupt (Ctrl-C) leaves the page as it stood, as the program's own end does.
    session.restore(s.signal == SIGINT ? session.lastView() : nullptr);
    dieOf(s.signal);
  } catch (const kalbosh::TerminalGone&) {
    session.restore(nullptr);
    return 1;
  } catch (const std::exception& e) {
    session.restore(nullptr);
    std::fprintf(stderr, "kalbosh: %s\n", e.what());
    return 1;
  }
  return 0;
}
