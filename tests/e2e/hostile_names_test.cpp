// Names from outside in every program's messages: a file name, an argument or a variable holding
// an escape sequence (one that would set the window's title) or a bell reaches the terminal as
// text, quoted, its control bytes written as \xNN; never as the bytes a terminal acts on.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::quoted;
using testing::readFile;

// The hostile part of each name, as printf makes it and as a message shows it.
constexpr const char* kMade = "\\033]0;TITLE\\007";
constexpr const char* kShown = "\\x1B]0;TITLE\\x07";

struct Hostile {
  const char* name;
  // A shell command: PROGRAM stands for the program, EVIL for "$(printf ...)" making the hostile part.
  std::string command;
  std::string shown;  // what the messages must hold
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

std::string replaced(std::string words, const std::string& what, const std::string& with) {
  for (std::size_t at = 0; (at = words.find(what, at)) != std::string::npos; at += with.size())
    words.replace(at, what.size(), with);
  return words;
}

class HostileName : public ::testing::TestWithParam<std::pair<const char*, Hostile>> {};

TEST_P(HostileName, IsShownQuotedWithItsControlBytesEscaped) {
  const Hostile& h = GetParam().second;
  testing::TempDir dir;
  const std::string command = replaced(replaced(h.command, "EVIL", std::string("$(printf '") + kMade + "')"),
                                       "PROGRAM", quoted(GetParam().first));
  const testing::CommandOutcome r = testing::runIn(dir.path(), command + " </dev/null 2>stderr");
  const std::string said = r.out + readFile(dir / "stderr");
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_EQ(said.find('\a'), std::string::npos) << said;
  EXPECT_NE(said.find(h.shown), std::string::npos) << said;
}

const std::string shown = kShown;
const std::string picture = std::string(KALBOSH_PICTURE_DIR) + "/KALBOSH.QZ1";

INSTANTIATE_TEST_SUITE_P(
    Programs, HostileName,
    ::testing::Values(
        std::pair{KALBOSH_PICTURE_BIN, Hostile{"PictureFile", "PROGRAM text \"evil/EVILx.bsv\"",
                                               "kalbosh-picture: 'evil/" + shown + "x.bsv': No such file"}},
        std::pair{KALBOSH_PICTURE_BIN,
                  Hostile{"PictureCommand", "PROGRAM \"EVIL\"", "unknown command '" + shown + "'"}},
        std::pair{KALBOSH_PICTURE_BIN,
                  Hostile{"PictureOut", "PROGRAM png " + picture + " \"none/EVIL/x.png\"",
                          "'none/" + shown + "/x.png': "}},
        std::pair{KALBOSH_HEADLESS_BIN,
                  Hostile{"RunnerScript", "PROGRAM \"evil/EVILx.script\"",
                          "kalbosh-headless: 'evil/" + shown + "x.script': No such file"}},
        std::pair{KALBOSH_HEADLESS_BIN,
                  Hostile{"RunnerOption", "PROGRAM \"--EVIL\"", "unknown option '--" + shown + "'"}},
        std::pair{
            KALBOSH_HEADLESS_BIN,
            Hostile{"RunnerPng", "printf 'idle\\npng none/" + std::string(kMade) + ".png\\n' >s && PROGRAM s",
                    "line 2: 'none/" + shown + ".png': No such file"}},
        std::pair{KALBOSH_TERMINAL_BIN,
                  Hostile{"GameArgument", "PROGRAM \"EVIL\"", "unexpected argument '" + shown + "'"}},
        std::pair{KALBOSH_TERMINAL_BIN,
                  Hostile{"GameSound", "PROGRAM --sound \"EVIL\"", "--sound: '" + shown + "' is not one of"}},
        std::pair{KALBOSH_TERMINAL_BIN, Hostile{"GameSoundVariable", "KALBOSH_SOUND=\"EVIL\" PROGRAM",
                                                "KALBOSH_SOUND: '" + shown + "' is not one of"}},
        std::pair{
            KALBOSH_TERMINAL_BIN,
            Hostile{"GamePictureFolder", "PROGRAM --help --pictures \"evil/EVIL\"", "evil/" + shown + "\n"}},
        std::pair{KALBOSH_TERMINAL_BIN,
                  Hostile{"GameTerm", "TERM=\"EVIL\" PROGRAM --help", "(" + shown + ")"}}),
    [](const auto& instance) { return std::string(instance.param.second.name); });

#ifdef KALBOSH_WINDOW_BIN
// The window's command line, where it is built: the sound library is told to need no device.
INSTANTIATE_TEST_SUITE_P(
    Window, HostileName,
    ::testing::Values(
        std::pair{KALBOSH_WINDOW_BIN,
                  Hostile{"WindowArgument", "PROGRAM \"EVIL\"", "unexpected argument '" + shown + "'"}},
        std::pair{KALBOSH_WINDOW_BIN, Hostile{"WindowSound", "PROGRAM --sound \"EVIL\"",
                                              "--sound: '" + shown + "' is not one of"}},
        std::pair{KALBOSH_WINDOW_BIN, Hostile{"WindowSoundVariable", "KALBOSH_SOUND=\"EVIL\" PROGRAM",
                                              "KALBOSH_SOUND: '" + shown + "' is not one of"}},
        std::pair{KALBOSH_WINDOW_BIN, Hostile{"WindowPictureFolder",
                                              "SDL_AUDIODRIVER=dummy PROGRAM --help --pictures \"evil/EVIL\"",
                                              "evil/" + shown + "\n"}}),
    [](const auto& instance) { return std::string(instance.param.second.name); });
#endif

}  // namespace
}  // namespace kalbosh
