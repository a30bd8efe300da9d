// kalbosh: the word game on this terminal.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console_error.h"
#include "console/text_console.h"
#include "hosts/terminal/held_error_output.h"
#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/terminal_signals.h"
#include "platform/audio/sound_output.h"
#include "platform/command_line/command_line.h"
#include "platform/files/shown_name.h"
#include "platform/pictures/built_in_pictures.h"
#include "platform/pictures/picture_lookup.h"
#include "platform/play_options/play_options.h"
#include "platform/record/kept_record.h"
#include "shell/run_shell.h"
#include "shell/title_screen.h"

namespace {

// What the command line and the environment ask for: the playing programs' choices and the
// terminal's own.
struct Choices : kalbosh::PlayChoices {
  kalbosh::SoundChoice sound = kalbosh::SoundChoice::automatic;
  std::string soundChosenBy;  // "--sound none", "KALBOSH_SOUND=none"; empty for the default
  std::optional<kalbosh::ColourStrategy> colours;  // empty: the terminal decides
};

bool chooseSound(Choices& choices, const std::string& name, const std::string& by, std::string& error) {
  const std::optional<kalbosh::SoundChoice> choice = kalbosh::soundChoiceNamed(name);
  if (!choice) {
    error = kalbosh::quotedText(name) + " is not one of alsa, pulse, none, auto";
    return false;
  }
  choices.sound = *choice;
  choices.soundChosenBy = *choice == kalbosh::SoundChoice::automatic ? "" : by;
  return true;
}

// The options, in the order --help lists them: a new one of the terminal's own is an entry here
// and a field of Choices.
std::vector<kalbosh::CommandLineOption> optionsFor(Choices& choices) {
  return kalbosh::playOptions(
      choices,
      {{"--sound", "alsa|pulse|none|auto",
        "play through ALSA only, PulseAudio only, or not at all (the timing stays the same); auto, the "
        "default, takes the first that opens. KALBOSH_SOUND=NAME chooses too; --sound wins",
        [&choices](const std::string& name, std::string& error) {
          return chooseSound(choices, name, "--sound " + name, error);
        }},
       {"--colours", kalbosh::kColourStepNames,
        "the live palette (OSC 4), 24-bit colour, 256 colours or the 16 ANSI colours, whatever the "
        "terminal answers",
        [&choices](const std::string& name, std::string& error) {
          const char* term = std::getenv("TERM");
          choices.colours = kalbosh::colourStepNamed(name, term && std::string(term) == "linux");
          if (!choices.colours)
            error = kalbosh::quotedText(name) + " is not one of " + kalbosh::kColourStepNames;
          return choices.colours.has_value();
        }}});
}

// The folder the pictures are read from: --pictures, else the current directory or the one
// installed or built beside the program when it holds the title; nothing when none does, and
// then the program reads the copies built into it.
std::optional<std::filesystem::path> pictureFolder(const Choices& choices) {
  // A folder named by the user is returned without checking that it holds the title, so a mistyped
  // one is not quietly replaced by another folder or by the built-in copies.
  if (!choices.pictures.empty()) return choices.pictures;
  return kalbosh::findPictureFolderHolding(kalbosh::kTitlePicture, kalbosh::programFolder(),
                                           {KALBOSH_INSTALLED_PICTURES, KALBOSH_BUILT_PICTURES});
}

kalbosh::ConsoleOptions consoleOptions(const Choices& choices) {
  if (const auto folder = pictureFolder(choices)) return kalbosh::programConsoleOptions(*folder);
  return kalbosh::programConsoleOptions(kalbosh::builtInPictures());
}

// The colour step the terminal gets and why, and the characters the locale lets it show.
std::string displayHelp(const Choices& choices, const kalbosh::Charset& charset) {
  const kalbosh::ColourChoice choice = kalbosh::TerminalSession::foreseeColours(choices.colours);
  std::string text = "Colours: " + kalbosh::describeColourStep(choice.strategy) + "\n  (" +
                     kalbosh::escapedControls(choice.reason) + ")\n";
  if (charset.utf8)
    text += "Characters: UTF-8, the character set of the locale\n";
  else
    text += "Characters: ASCII, because the locale's character set is " +
            (charset.name.empty() ? std::string("unknown") : kalbosh::escapedControls(charset.name)) +
            ", not UTF-8:\n  box lines are drawn as + - |, blocks and shades as #, other signs as the nearest"
            " letter or ?\n";
  return text;
}

void printHelp(const std::vector<kalbosh::CommandLineOption>& options, const Choices& choices,
               const kalbosh::SoundOutput& sound, const std::string& display) {
  const std::string why =
      choices.soundChosenBy.empty()
          ? "the first of ALSA and PulseAudio that opens; --sound or KALBOSH_SOUND chooses"
          : "chosen by " + choices.soundChosenBy;
  std::printf(
      "Usage: kalbosh [OPTION]...\n"
      "\n"
      "Kalbosh, a word game for the PC text screen: guess a secret word of five letters in six tries.\n"
      "Run it in a terminal of at least 80 columns by 25 rows.\n"
      "\n"
      "%s"
      "Ctrl-C ends the program at once, leaving its page on the screen; Ctrl-Z suspends it and\n"
      "fg brings it back where it stood. Ctrl+Pause is the PC's Ctrl-Break, as on the PC.\n"
      "\n"
      "Options:\n"
      "%s"
      "\n"
      "%s"
      "\n"
      "%s",
      kalbosh::kPlayKeysHelp, kalbosh::describeOptions(options).c_str(),
      kalbosh::picturesAndSoundHelp(pictureFolder(choices), sound.description(), why).c_str(),
      display.c_str());
}

int usage(const std::string& problem) { return kalbosh::playUsage("kalbosh", problem); }

kalbosh::SummaryStyle summaryStyle(const Choices& choices, const kalbosh::Charset& charset) {
  kalbosh::SummaryStyle style = kalbosh::playSummaryStyle(choices, "kalbosh");
  style.utf8 = charset.utf8;
  return style;
}

// What the sitting keeps of its games, and the challenge its first game plays.
struct Sitting {
  std::optional<std::uint32_t> challenge;
  kalbosh::KeptRecord record;
  kalbosh::SummaryStyle style;

  // The record written (a game left after a scored row counts as lost), what went wrong with it
  // on stderr, and, where the player ended a sitting that counted a game, the record below the
  // page. Written within the hand-back's deadline: a terminal that reads nothing holds nobody.
  void end(bool show) {
    record.finish();
    std::string errors;
    for (const std::string& m : record.messages()) errors += "kalbosh: " + m + "\n";
    kalbosh::writeWithin(2, errors.data(), errors.size(), kalbosh::kRestoreDeadlineMs);
    if (!show || !record.counted()) return;
    const std::string lines = "\n" + kalbosh::recordSummary(*record.record(), style);
    std::fflush(stdout);
    kalbosh::writeWithin(1, lines.data(), lines.size(), kalbosh::kRestoreDeadlineMs);
  }
};

// Ends the process by the signal itself, so the parent sees a death by signal and not an ordinary
// exit. The default action is put back first, or an installed handler would catch the raise.
// Should raise return, as with a blocked signal, the status follows the shell's custom: SIGTERM,
// 15, gives 143. No destructors run on this path, so the terminal has to be restored before the
// call.
[[noreturn]] void dieOf(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

// The choices of the environment and the command line, taken into `choices`; the status to end
// with at once when they are wrong or ask for the version only.
std::optional<int> takeChoices(Choices& choices, const std::vector<kalbosh::CommandLineOption>& options,
                               const std::vector<std::string>& arguments) {
  if (const char* sound = std::getenv("KALBOSH_SOUND"); sound && *sound)
    if (std::string wrong; !chooseSound(choices, sound, std::string("KALBOSH_SOUND=") + sound, wrong))
      return usage("KALBOSH_SOUND: " + wrong);
  return kalbosh::readPlayCommandLine("kalbosh", choices, options, arguments);
}

int refuseTheTerminal(const std::string& reason) {
  std::fprintf(stderr, "kalbosh: %s; run it in a terminal\n", kalbosh::escapedControls(reason).c_str());
  return 1;
}

// The shell run to the program's end: 0, or 1 with the error that ended it.
int runToTheEnd(kalbosh::TextConsole& console, Sitting& sitting) {
  try {
    kalbosh::runShell(console);
  } catch (const kalbosh::ProgramEnd& end) {
    if (int sig = kalbosh::pendingTermination()) {  // came during the hand-back
      sitting.end(false);
      dieOf(sig);
    }
    if (end.error)  // the terminal is back by now, so the line stays below the final page
      std::fprintf(stderr, "kalbosh: %s\n",
                   kalbosh::escapedControls(kalbosh::describeErrorEnding(*end.error)).c_str());
    sitting.end(true);
    return end.error ? 1 : 0;
  }
  return 0;
}

// The game on the terminal, which is given back however the game ends: the status, or death of
// the signal that ended it.
int play(const Choices& choices, const kalbosh::Charset& charset, Sitting& sitting) {
  std::set_terminate([] {
    kalbosh::emergencyRestore();
    std::abort();
  });
  // The sound library may write on stderr as the device opens: kept until the terminal is back.
  kalbosh::holdErrorOutput();
  auto sound = kalbosh::openSoundOutput(choices.sound);
  // Sound follows the picture: the output hears of every pacing of machine time.
  kalbosh::TerminalSession session(
      [&sound](kalbosh::Cycles machine, kalbosh::Nanoseconds real) { sound->syncClock(machine, real); },
      choices.comfort);
  if (choices.colours) session.setColourStep(*choices.colours);
  session.useGlyphs(charset.utf8 ? kalbosh::GlyphSet::utf8 : kalbosh::GlyphSet::ascii);
  try {
    session.open();
    kalbosh::TextConsole console(
        kalbosh::Ports{session, session, *sound, session, nullptr, sitting.record.observer()},
        consoleOptions(choices));
    if (sitting.challenge) console.presetNextReseed(*sitting.challenge);
    return runToTheEnd(console, sitting);
  } catch (const kalbosh::TerminalSignalled& s) {
    // An interrupt (Ctrl-C) leaves the page where it stood, as the program's own end leaves its last;
    // the record is written here, on the main line, not in a signal handler.
    session.restore(s.signal == SIGINT ? session.lastView() : nullptr, kalbosh::PageLeft::whereItStood);
    sitting.end(s.signal == SIGINT);
    dieOf(s.signal);
  } catch (const kalbosh::TerminalGone&) {
    session.restore(nullptr);
    sitting.end(false);
    return 1;
  } catch (const std::exception& e) {
    session.restore(nullptr);
    std::fprintf(stderr, "kalbosh: %s\n", kalbosh::escapedControls(e.what()).c_str());
    sitting.end(false);
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Choices choices;
  const std::vector<kalbosh::CommandLineOption> options = optionsFor(choices);
  if (const std::optional<int> status =
          takeChoices(choices, options, std::vector<std::string>(argv + 1, argv + argc)))
    return *status;
  const kalbosh::Charset charset = kalbosh::localeCharset();
  if (choices.help) {
    printHelp(options, choices, *kalbosh::openSoundOutput(choices.sound), displayHelp(choices, charset));
    return 0;
  }
  if (std::string problem; !kalbosh::recordChoicesAgree(choices.record, problem)) return usage(problem);
  if (choices.record.print) return kalbosh::printRecord("kalbosh", summaryStyle(choices, charset));
  if (std::string reason; !kalbosh::TerminalSession::usable(reason)) return refuseTheTerminal(reason);
  // Said before the page goes up, so that the lines stay above it.
  Sitting sitting{kalbosh::challengeOf(choices.record, "kalbosh"),
                  kalbosh::KeptRecord(kalbosh::keptRecordPath(choices.record, "kalbosh")),
                  summaryStyle(choices, charset)};
  return play(choices, charset, sitting);
}
