// kalbosh-window: the word game in a desktop window.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console_error.h"
#include "console/text_console.h"
#include "hosts/window/sdl_sound.h"
#include "hosts/window/window_endings.h"
#include "hosts/window/window_screen.h"
#include "hosts/window/window_session.h"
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
// window's own.
struct Choices : kalbosh::PlayChoices {
  kalbosh::WindowSound sound = kalbosh::WindowSound::automatic;
  std::string soundChosenBy;  // "--sound none", "KALBOSH_SOUND=none"; empty for the default
  kalbosh::ScreenOptions screen;
};

bool chooseSound(Choices& choices, const std::string& name, const std::string& by, std::string& error) {
  const std::optional<kalbosh::WindowSound> choice = kalbosh::windowSoundNamed(name);
  if (!choice) {
    error = kalbosh::quotedText(name) + " is not one of sdl, none, auto";
    return false;
  }
  choices.sound = *choice;
  choices.soundChosenBy = *choice == kalbosh::WindowSound::automatic ? "" : by;
  return true;
}

// The options, in the order --help lists them: a new one of the window's own is an entry here
// and a field of Choices.
std::vector<kalbosh::CommandLineOption> optionsFor(Choices& choices) {
  return kalbosh::playOptions(
      choices,
      {{"--sound", "sdl|none|auto",
        "play through SDL's audio, or not at all (the timing stays the same); auto, the default, is SDL's "
        "where it opens. KALBOSH_SOUND=NAME chooses too; --sound wins",
        [&choices](const std::string& name, std::string& error) {
          return chooseSound(choices, name, "--sound " + name, error);
        }},
       {"--square-pixels", "",
        "show the screen's 720x400 pixels square (9:5) instead of in the PC monitor's proportions (4:3)",
        [&choices](const std::string&, std::string&) {
          choices.screen.shape = kalbosh::PixelShape::square;
          return true;
        }},
       kalbosh::switchOption("--fullscreen", "start in full screen (F11 or Alt+Enter switches)",
                             choices.screen.fullscreen)});
}

// The window's title: the name, and the record's figures while it is kept.
std::string titleOf(const kalbosh::PlayerRecord& record) {
  const std::string figures = kalbosh::recordFiguresLine(record);
  return figures.empty() ? "Kalbosh" : "Kalbosh: " + figures;
}

// The sitting's end: the record written (a game left after a scored row, or in a window
// closed, counts as lost), what went wrong with it on stderr, and after a sitting that counted
// a game the record on standard output, for a player who started the window from a terminal.
void endSitting(kalbosh::KeptRecord& record, const kalbosh::SummaryStyle& style) {
  record.finish();
  for (const std::string& m : record.messages()) std::fprintf(stderr, "kalbosh-window: %s\n", m.c_str());
  if (record.counted()) std::fputs(kalbosh::recordSummary(*record.record(), style).c_str(), stdout);
  std::fflush(nullptr);
}

// The folder the pictures are read from: --pictures, else the current directory or the one
// installed or built beside the program when it holds the title; nothing when none does, and
// then the program reads the copies built into it.
std::optional<std::filesystem::path> pictureFolder(const Choices& choices) {
  if (!choices.pictures.empty()) return choices.pictures;
  return kalbosh::findPictureFolderHolding(kalbosh::kTitlePicture, kalbosh::programFolder(),
                                           {KALBOSH_INSTALLED_PICTURES, KALBOSH_BUILT_PICTURES});
}

kalbosh::ConsoleOptions consoleOptions(const Choices& choices) {
  if (const auto folder = pictureFolder(choices)) return kalbosh::programConsoleOptions(*folder);
  return kalbosh::programConsoleOptions(kalbosh::builtInPictures());
}

void printHelp(const std::vector<kalbosh::CommandLineOption>& options, const Choices& choices,
               const kalbosh::SoundOutput& sound) {
  const std::string why = choices.soundChosenBy.empty()
                              ? "SDL's audio where it opens; --sound or KALBOSH_SOUND chooses"
                              : "chosen by " + choices.soundChosenBy;
  std::printf(
      "Usage: kalbosh-window [OPTION]...\n"
      "\n"
      "Kalbosh, a word game for the PC text screen, in a window of its own: guess a secret word of\n"
      "five letters in six tries.\n"
      "\n"
      "%s"
      "F11 or Alt+Enter switches full screen on and off; closing the window ends the program at\n"
      "once. Ctrl+Pause is the PC's Ctrl-Break, as on the PC.\n"
      "\n"
      "Options:\n"
      "%s"
      "\n"
      "%s",
      kalbosh::kPlayKeysHelp, kalbosh::describeOptions(options).c_str(),
      kalbosh::picturesAndSoundHelp(pictureFolder(choices), sound.description(), why).c_str());
}

int usage(const std::string& problem) { return kalbosh::playUsage("kalbosh-window", problem); }

}  // namespace

int main(int argc, char** argv) {
  Choices choices;
  if (const char* sound = std::getenv("KALBOSH_SOUND"); sound && *sound) {
    // The terminal's own outputs are reached through SDL here.
    const std::string name = std::string(sound) == "alsa" || std::string(sound) == "pulse" ? "sdl" : sound;
    if (std::string wrong; !chooseSound(choices, name, std::string("KALBOSH_SOUND=") + sound, wrong))
      return usage("KALBOSH_SOUND: " + wrong);
  }
  const std::vector<kalbosh::CommandLineOption> options = optionsFor(choices);
  if (const std::optional<int> status = kalbosh::readPlayCommandLine(
          "kalbosh-window", choices, options, std::vector<std::string>(argv + 1, argv + argc)))
    return *status;
  if (choices.help) {
    printHelp(options, choices, *kalbosh::openWindowSound(choices.sound));
    return 0;
  }
  if (std::string problem; !kalbosh::recordChoicesAgree(choices.record, problem)) return usage(problem);
  if (choices.record.print)
    return kalbosh::printRecord("kalbosh-window", kalbosh::playSummaryStyle(choices, "kalbosh-window"));
  const std::optional<std::uint32_t> challenge = kalbosh::challengeOf(choices.record, "kalbosh-window");
  kalbosh::KeptRecord record(kalbosh::keptRecordPath(choices.record, "kalbosh-window"));
  const kalbosh::SummaryStyle style = kalbosh::playSummaryStyle(choices, "kalbosh-window");

  // The sound is opened once the window is, and outlives it: the window goes at the end, and
  // the last tone plays out.
  std::unique_ptr<kalbosh::SoundOutput> sound;
  try {
    kalbosh::WindowScreen screen(choices.screen);
    kalbosh::quitOnHangup();
    // The X server gone (or the connection cut, as xkill does): the record written as for a
    // closed window, and a line that says why.
    kalbosh::whenTheDisplayGoes([&record, &style] {
      std::fputs("kalbosh-window: the connection to the display was lost\n", stderr);
      endSitting(record, style);
    });
    sound = kalbosh::openWindowSound(choices.sound);
    // Sound follows the picture: the output hears of every pacing of machine time.
    kalbosh::WindowSession session(
        screen,
        [&sound](kalbosh::Cycles machine, kalbosh::Nanoseconds real) { sound->syncClock(machine, real); },
        choices.comfort);
    record.follow([&screen](const kalbosh::PlayerRecord& figures) { screen.setTitle(titleOf(figures)); });
    kalbosh::TextConsole console(
        kalbosh::Ports{session, session, *sound, session, nullptr, record.observer()},
        consoleOptions(choices));
    if (challenge) console.presetNextReseed(*challenge);
    try {
      kalbosh::runShell(console);
    } catch (const kalbosh::ProgramEnd& end) {
      if (end.error)
        std::fprintf(stderr, "kalbosh-window: %s\n",
                     kalbosh::escapedControls(kalbosh::describeErrorEnding(*end.error)).c_str());
      endSitting(record, style);
      return end.error ? 1 : 0;
    } catch (const kalbosh::WindowClosed&) {
      // At once, as Ctrl-C leaves the terminal: what still sounds is cut with the window. The
      // record is written first.
      endSitting(record, style);
      std::_Exit(0);
    }
  } catch (const kalbosh::WindowUnavailable& e) {
    std::fprintf(stderr, "kalbosh-window: cannot open a window: %s\n",
                 kalbosh::escapedControls(e.what()).c_str());
    endSitting(record, style);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kalbosh-window: %s\n", kalbosh::escapedControls(e.what()).c_str());
    endSitting(record, style);
    return 1;
  }
  return 0;
}
