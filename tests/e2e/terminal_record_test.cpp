// The terminal program's record on a pseudo-terminal: kept by default in the state folder, shown
// below the page at the end with the last game to share, counted as lost when the player leaves
// after a scored row (Esc, Ctrl-C, SIGTERM), printed by --record without playing, kept nowhere
// with --no-record; a friend's challenge code plays its word, a code that is not one of ours
// gets one line and an ordinary game.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/record/challenge_code.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::PtyOptions;
using testing::PtyTerminal;
using testing::readFile;

constexpr const char* kTitleText = "secret word in six";
constexpr const char* kLeaveScreen = "\x1b[?1049l";
// The generator's state after the reseed at 12:00:00.50, whose game's word is SHIRT.
constexpr std::uint32_t kShirtState = 0x58F500;

// What the terminal showed after the program left its page, line feeds without their returns.
std::string afterThePage(const PtyTerminal& terminal) {
  std::string text = terminal.after(kLeaveScreen);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

class TerminalRecord : public ::testing::Test {
 protected:
  PtyOptions options(std::vector<std::string> arguments = {}) {
    PtyOptions o;
    o.environment = {{"XDG_STATE_HOME", state_.path().string()}};
    o.arguments = std::move(arguments);
    return o;
  }
  fs::path recordFile() const { return state_ / "kalbosh" / "record"; }
  // Starts a game from the title and waits for its guess field.
  static void startGame(PtyTerminal& terminal) {
    ASSERT_GT(terminal.pid(), 0);
    ASSERT_TRUE(terminal.readUntil([&] { return terminal.output().find(kTitleText) != std::string::npos; }));
    terminal.type("x");
    ASSERT_TRUE(terminal.readUntilShown(".....")) << "no guess field";
  }
  // Types a guess and waits until it is scored and the next guess field is drawn.
  static void guess(PtyTerminal& terminal, const std::string& word) {
    terminal.type(word + "\r");
    ASSERT_TRUE(terminal.readUntilShown(".....")) << "no guess field after " << word;
  }
  static int exitStatus(PtyTerminal& terminal) {
    const std::optional<int> status = terminal.nextStatusReading();
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
  testing::TempDir state_;
};

TEST_F(TerminalRecord, AWonChallengeIsShownBelowThePageReadyToShare) {
  const std::string code = challengeCode(kShirtState);
  PtyTerminal terminal(options({"--challenge", code}));
  startGame(terminal);
  terminal.type("shirt\r");
  ASSERT_TRUE(terminal.readUntilShown("PRESS ANY KEY", std::chrono::seconds(60))) << "no winner's prompt";
  terminal.type("x");
  ASSERT_TRUE(terminal.readUntilShown("....."));
  terminal.type("\x1b");
  EXPECT_EQ(exitStatus(terminal), 0);
  const std::string shown = afterThePage(terminal);
  EXPECT_NE(
      shown.find("\nYour record: 1 game played, 100% won, current streak 1, best streak 1, 1 challenge\n"
                 "Wins by guess:\n  1  \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
                 "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588 1\n  2  0\n"),
      std::string::npos)
      << shown;
  EXPECT_NE(shown.find("The last game (a challenge, won on guess 1), to share:\n\nKalbosh 1/6\n\n"
                       "\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\n\n"
                       "The same word for a friend: kalbosh --challenge " +
                       code + "\n"),
            std::string::npos)
      << shown;
  const std::string record = readFile(recordFile());
  EXPECT_NE(record.find("played 1\nwon 1\n"), std::string::npos) << record;
  EXPECT_NE(record.find("last-game won challenge " + code + "\nlast-row GGGGG\n"), std::string::npos)
      << record;

  // kalbosh --record prints the same without playing, and needs no terminal.
  const testing::CommandOutcome printed =
      testing::runIn(state_.path(), "XDG_STATE_HOME=" + testing::quoted(state_.path()) + " " +
                                        testing::quoted(KALBOSH_TERMINAL_BIN) + " --record </dev/null");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ("\n" + printed.out, shown.substr(shown.find("\nYour record:")));
}

// Esc, Ctrl-C and SIGTERM after a scored row: a lost game each, the streak ended; Ctrl-C and Esc
// show the record below the page, SIGTERM only writes it.
TEST_F(TerminalRecord, LeavingAfterAScoredRowCountsAsLost) {
  struct Leaving {
    const char* what;
    const char* bytes;  // typed, else SIGTERM
    bool shown;
  };
  int played = 0;
  for (const Leaving& leaving :
       {Leaving{"Esc", "\x1b", true}, Leaving{"Ctrl-C", "\x03", true}, Leaving{"SIGTERM", nullptr, false}}) {
    PtyTerminal terminal(options());
    startGame(terminal);
    guess(terminal, "aaaaa");
    if (leaving.bytes)
      terminal.type(leaving.bytes);
    else
      kill(terminal.pid(), SIGTERM);
    ASSERT_TRUE(terminal.nextStatusReading()) << leaving.what;
    ++played;
    const std::string record = readFile(recordFile());
    EXPECT_NE(record.find("played " + std::to_string(played) + "\nwon 0\ncurrent-streak 0\n"),
              std::string::npos)
        << leaving.what << "\n"
        << record;
    const std::string line =
        "Your record: " + std::to_string(played) + (played == 1 ? " game" : " games") + " played, 0% won";
    EXPECT_EQ(afterThePage(terminal).find(line) != std::string::npos, leaving.shown)
        << leaving.what << "\n"
        << afterThePage(terminal);
  }
  // Left before any scored row: nothing counted.
  PtyTerminal terminal(options());
  startGame(terminal);
  terminal.type("\x1b");
  EXPECT_EQ(exitStatus(terminal), 0);
  EXPECT_NE(readFile(recordFile()).find("played 3\n"), std::string::npos);
}

TEST_F(TerminalRecord, NoRecordKeepsAndShowsNothing) {
  PtyTerminal terminal(options({"--no-record"}));
  startGame(terminal);
  guess(terminal, "aaaaa");
  terminal.type("\x1b");
  EXPECT_EQ(exitStatus(terminal), 0);
  EXPECT_FALSE(fs::exists(state_ / "kalbosh"));
  EXPECT_EQ(afterThePage(terminal).find("Your record"), std::string::npos);

  const testing::CommandOutcome printed =
      testing::runIn(state_.path(), "XDG_STATE_HOME=" + testing::quoted(state_.path()) + " " +
                                        testing::quoted(KALBOSH_TERMINAL_BIN) + " --record");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out,
            "No record yet: a game counts once it is won or lost, or left after a scored row.\n");
  EXPECT_FALSE(fs::exists(state_ / "kalbosh"));  // a look makes nothing
}

TEST_F(TerminalRecord, ACodeNotOursGetsOneLineAndAnOrdinaryGame) {
  PtyTerminal terminal(options({"--challenge", "CB\x1b]0;x\x07"}));
  ASSERT_TRUE(terminal.readUntilShown(kTitleText));
  EXPECT_NE(
      terminal.output().find("kalbosh: the challenge code 'CB\\x1B]0;x\\x07' is not one of ours; playing an "
                             "ordinary game\r\n"),
      std::string::npos)
      << terminal.output().substr(0, 300);
  startGame(terminal);
  guess(terminal, "aaaaa");
  terminal.type("\x1b");
  EXPECT_EQ(exitStatus(terminal), 0);
  const std::string record = readFile(recordFile());
  EXPECT_NE(record.find("challenges 0\n"), std::string::npos) << record;
}

}  // namespace
}  // namespace kalbosh
