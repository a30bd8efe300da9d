// How the terminal program ends and stops on a pseudo-terminal: signals sent with kill, a terminal
// that stops reading, a tty left non-blocking, Ctrl-C and Ctrl-Z. Each time the terminal must get
// its settings back and the program must give its shell the status a shell expects.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/held_clock_game.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/terminal_bytes_print.h"
#include "tests/support/virtual_terminal.h"

namespace kalbosh {
namespace {

using namespace std::chrono_literals;
using testing::PtyOptions;
using testing::PtyTerminal;
using testing::sameSettings;

constexpr const char* kTitleText = "secret word in six";
constexpr const char* kGameText = "PRESS";  // the game board's foot line
constexpr const char* kLeaveScreen = "\x1b[?1049l";
constexpr const char* kEnterScreen = "\x1b[?1049h";

std::string signalName(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? std::string("SIG") + abbrev : std::to_string(sig);
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "death by " + signalName(WTERMSIG(status));
  if (WIFSTOPPED(status)) return "stopped by " + signalName(WSTOPSIG(status));
  return "continued";
}

bool diedOf(const std::optional<int>& status, int sig) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == sig;
}

void startOnTitle(PtyTerminal& terminal) {
  ASSERT_GT(terminal.pid(), 0);
  ASSERT_TRUE(terminal.readUntilShown(kTitleText)) << terminal.output().size() << " bytes, no title";
}

// A stopped program sent SIGCONT, as `fg` does after giving it the terminal: the page drawn
// again, raw again, keys read, and Esc ends it as usual.
void continueThenPlayAndLeave(PtyTerminal& terminal) {
  const std::size_t stoppedAt = terminal.output().size();
  kill(terminal.pid(), SIGCONT);
  auto redrawn = [&] {
    const std::size_t enter = terminal.output().find(kEnterScreen, stoppedAt);
    return enter != std::string::npos && terminal.output().find(kTitleText, enter) != std::string::npos;
  };
  ASSERT_TRUE(terminal.readUntil(redrawn)) << "the page was not drawn again";
  EXPECT_FALSE(sameSettings(terminal.settingsNow(), terminal.settingsBefore())) << "not raw again";
  terminal.type("x");
  ASSERT_TRUE(terminal.readUntilShown(kGameText)) << "keys are not read after the stop";
  terminal.type("\x1b");
  std::optional<int> status;
  do {
    status = terminal.nextStatusReading();
  } while (status && WIFCONTINUED(*status));
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
  EXPECT_TRUE(sameSettings(terminal.settingsNow(), terminal.settingsBefore()));
}

// A terminal that takes nothing more (a stalled link, scroll-lock, a paused pane) and the program
// blocked writing a frame: a signal still ends it at once, of that signal, settings put back.
class StalledTerminalSignal : public ::testing::TestWithParam<int> {};

TEST_P(StalledTerminalSignal, EndsTheProgramOfThatSignalWithTheSettingsBack) {
  PtyTerminal terminal;
  startOnTitle(terminal);
  ASSERT_TRUE(terminal.stall()) << "the program never filled the pty";
  kill(terminal.pid(), GetParam());
  // Ends within a second; the limit only leaves room for a loaded machine.
  const std::optional<int> status = terminal.nextStatus(5s);
  ASSERT_TRUE(status) << "still alive 5 s after " << signalName(GetParam()) << " on a stalled terminal";
  EXPECT_TRUE(diedOf(status, GetParam())) << describe(*status);
  EXPECT_TRUE(sameSettings(terminal.settingsNow(), terminal.settingsBefore()));
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminalSignal,
                         ::testing::Values(SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGSEGV),
                         [](const auto& instance) { return signalName(instance.param); });

// Every signal whose default action ends the process gives the terminal back first, then that death.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, GivesTheTerminalBackThenTheSameDeath) {
  PtyTerminal terminal;
  startOnTitle(terminal);
  kill(terminal.pid(), GetParam());
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status) << "still alive after " << signalName(GetParam());
  EXPECT_TRUE(diedOf(status, GetParam())) << describe(*status);
  EXPECT_TRUE(sameSettings(terminal.settingsNow(), terminal.settingsBefore()));
  // Off the alternate screen with the cursor shown.
  EXPECT_NE(terminal.after(kLeaveScreen).find("\x1b[?25h"), std::string::npos)
      << "the alternate screen was not left";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS,
                                           SIGVTALRM, SIGPROF, SIGPWR, SIGIO, SIGSTKFLT),
                         [](const auto& instance) { return signalName(instance.param); });

// A slow terminal is not a terminal that is gone, even on a descriptor that never blocks.
TEST(NonBlockingTty, AStallOfSecondsIsWaitedOutAndTheGameGoesOn) {
  PtyTerminal terminal(PtyOptions{.nonBlocking = true});
  startOnTitle(terminal);
  ASSERT_TRUE(terminal.stall());
  // Longer than any give-up time a program might pick for a terminal that takes nothing.
  EXPECT_FALSE(terminal.nextStatus(7s)) << "the program ended while the terminal did not read";
  terminal.type("x");  // typed during the stall: kept for the game
  ASSERT_TRUE(terminal.readUntilShown(kGameText)) << "no game after the stall";
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
  EXPECT_TRUE(sameSettings(terminal.settingsNow(), terminal.settingsBefore()));
}

// Ctrl-C as the byte a terminal sends in raw mode, and as the kitty keyboard protocol sends it.
struct CtrlKey {
  const char* name;
  bool kitty;
  const char* bytes;
};

class CtrlC : public ::testing::TestWithParam<CtrlKey> {};

TEST_P(CtrlC, EndsAsAnInterruptDoesLeavingThePage) {
  PtyTerminal terminal(PtyOptions{.kitty = GetParam().kitty});
  startOnTitle(terminal);
  terminal.type(GetParam().bytes);
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status) << "Ctrl-C did not end the program";
  // Death by SIGINT: what a shell reports as status 130.
  EXPECT_TRUE(diedOf(status, SIGINT)) << describe(*status);
  EXPECT_TRUE(sameSettings(terminal.settingsNow(), terminal.settingsBefore()));
  EXPECT_NE(terminal.after(kLeaveScreen).find(kTitleText), std::string::npos) << "the final page is not left";
}

INSTANTIATE_TEST_SUITE_P(Encodings, CtrlC,
                         ::testing::Values(CtrlKey{"Byte", false, "\x03"},
                                           CtrlKey{"Kitty", true, "\x1b[99;5u"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// In a terminal wider than the page the page left by Ctrl-C stands in the columns it stood in,
// centred, as the title showed it; not from the left edge.
TEST(CtrlCInAWideTerminal, LeavesThePageWhereItStood) {
  PtyTerminal terminal;  // 100 columns: the page stood in columns 11 to 90
  startOnTitle(terminal);
  terminal.type("\x03");
  ASSERT_TRUE(terminal.nextStatusReading()) << "Ctrl-C did not end the program";
  testing::VirtualTerminal left(PtyTerminal::kRows, PtyTerminal::kColumns);
  left.feed(terminal.after(kLeaveScreen));
  const std::vector<std::u32string> title = testing::headlessPage("idle\n").glyphs;
  ASSERT_EQ(title.size(), 25u);
  const int margin = (PtyTerminal::kColumns - 80) / 2;
  for (int r = 0; r < 25; ++r) {
    std::u32string row;
    for (int c = 0; c < PtyTerminal::kColumns; ++c) row += left.cell(r, c).glyph;
    EXPECT_EQ(row, std::u32string(static_cast<std::size_t>(margin), U' ') +
                       title[static_cast<std::size_t>(r)] +
                       std::u32string(static_cast<std::size_t>(margin), U' '))
        << "row " << r + 1;
  }
}

class CtrlZ : public ::testing::TestWithParam<CtrlKey> {};

TEST_P(CtrlZ, StopsWithTheTerminalGivenBackAndRedrawsOnContinue) {
  PtyTerminal terminal(PtyOptions{.kitty = GetParam().kitty});
  startOnTitle(terminal);
  terminal.type(GetParam().bytes);
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status) << "Ctrl-Z did not stop the program";
  ASSERT_TRUE(WIFSTOPPED(*status)) << describe(*status);
  EXPECT_EQ(WSTOPSIG(*status), SIGTSTP);
  EXPECT_TRUE(sameSettings(terminal.settingsNow(), terminal.settingsBefore())) << "raw while stopped";
  EXPECT_NE(terminal.after(kLeaveScreen).find("\x1b[?25h"), std::string::npos);

  continueThenPlayAndLeave(terminal);
}

INSTANTIATE_TEST_SUITE_P(Encodings, CtrlZ,
                         ::testing::Values(CtrlKey{"Byte", false, "\x1a"},
                                           CtrlKey{"Kitty", true, "\x1b[122;5u"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// SIGTSTP, SIGTTIN and SIGTTOU sent from outside (kill, a job-control tool) stop the program as
// Ctrl-Z does: the terminal given back first, the page drawn again when it goes on.
class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, StopsWithTheTerminalGivenBackAndRedrawsOnContinue) {
  PtyTerminal terminal;
  startOnTitle(terminal);
  const std::size_t before = terminal.output().size();
  kill(terminal.pid(), GetParam());
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status) << "the signal did not stop the program";
  ASSERT_TRUE(WIFSTOPPED(*status)) << describe(*status);
  EXPECT_EQ(WSTOPSIG(*status), GetParam());
  EXPECT_TRUE(sameSettings(terminal.settingsNow(), terminal.settingsBefore())) << "raw while stopped";
  terminal.readUntil([&] { return terminal.output().find("\x1b[?25h", before) != std::string::npos; });
  const std::string givenBack = terminal.output().substr(before);
  EXPECT_NE(givenBack.find(kLeaveScreen), std::string::npos) << "still on the alternate screen";
  EXPECT_NE(givenBack.find("\x1b[?25h"), std::string::npos) << "the cursor is still hidden";

  continueThenPlayAndLeave(terminal);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const auto& instance) { return signalName(instance.param); });

// Whether the program sleeps in a wait on three descriptors, as it does only while a frame waits
// for the terminal (keys and signals alone are two); nothing when the kernel does not say.
std::optional<bool> waitsToWrite(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, fds, count;
  if (!(call >> number)) return std::nullopt;
  return call >> fds >> count && count == "0x3";  // else "running", or no call at all
}

// Whether the program came to wait to write a frame within 20 s; nothing when the kernel does
// not say.
std::optional<bool> waitUntilWritingAFrame(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  std::optional<bool> writing;
  while (!(writing = waitsToWrite(pid)).value_or(true) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  return writing;
}

// Ctrl-Z while a frame waits for a terminal that takes nothing: what is left of that frame is
// not written once the program goes on, for the terminal shows its normal screen by then.
TEST(StalledTerminalCtrlZ, TheRestOfTheFrameIsNotDrawnOnTheNormalScreen) {
  PtyTerminal terminal;
  startOnTitle(terminal);
  ASSERT_TRUE(terminal.stall());
  const std::optional<bool> writing = waitUntilWritingAFrame(terminal.pid());
  if (!writing) GTEST_SKIP() << "the kernel does not show what the program waits in";
  ASSERT_TRUE(*writing) << "the program never waited to write its frame";
  terminal.type("\x1a");
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status && WIFSTOPPED(*status)) << "Ctrl-Z did not stop the program";

  const std::size_t stoppedAt = terminal.output().size();
  kill(terminal.pid(), SIGCONT);
  auto entered = [&] { return terminal.output().find(kEnterScreen, stoppedAt); };
  ASSERT_TRUE(terminal.readUntil([&] {
    return entered() != std::string::npos &&
           terminal.output().find(kTitleText, entered()) != std::string::npos;
  })) << "the page was not drawn again";
  std::ostringstream before;
  testing::printTerminalBytes(
      before, terminal.output().substr(stoppedAt, std::min<std::size_t>(entered() - stoppedAt, 120)));
  EXPECT_EQ(entered(), stoppedAt) << "written before the screen was entered again: " << before.str();
}

// The terminal's file description is shared with the shell and every program after: a frame
// that waits for a terminal taking nothing holds it non-blocking only for each write, so that
// a program killed meanwhile (kill -9, which it cannot answer) leaves it as it found it.
TEST(StalledTerminalKill, LeavesTheTerminalBlocking) {
  PtyTerminal terminal;
  startOnTitle(terminal);
  // Not asked before the stall: the program may be inside a write of a later frame just then.
  ASSERT_TRUE(terminal.stall());
  const std::optional<bool> writing = waitUntilWritingAFrame(terminal.pid());
  if (!writing) GTEST_SKIP() << "the kernel does not show what the program waits in";
  ASSERT_TRUE(*writing) << "the program never waited to write its frame";
  EXPECT_EQ(terminal.descriptionFlags() & O_NONBLOCK, 0) << "non-blocking while it waits";
  kill(terminal.pid(), SIGKILL);
  const std::optional<int> status = terminal.nextStatus();
  ASSERT_TRUE(diedOf(status, SIGKILL));
  EXPECT_EQ(terminal.descriptionFlags() & O_NONBLOCK, 0) << "left non-blocking";
}

}  // namespace
}  // namespace kalbosh
