#include "shell/run_shell.h"

#include <utility>

#include "game/game_screen.h"
#include "game/loss_screen.h"
#include "game/turns.h"
#include "game/win_celebration.h"
#include "game/word_data.h"
#include "program/program.h"
#include "shell/faq_screen.h"
#include "shell/title_screen.h"

namespace kalbosh {

namespace {

ShellState runState(Program& program, ShellState state) {
  switch (state) {
    case ShellState::startUp:
      return runStartUp(program);
    case ShellState::title:
      return runTitleScreen(program);
    case ShellState::faq:
      return runFaqScreen(program);
    case ShellState::newGame:
      return runNewGame(program);
    case ShellState::turns:
      return runTurns(program);
    case ShellState::winCelebration:
      return runWinCelebration(program);
    case ShellState::lossScreen:
      return runLossScreen(program);
    case ShellState::ended:
      break;
  }
  program.console.endProgram();
}

}  // namespace

// An error abandons the routine that raised it; the trap's handler or the report ends the program.
// The end it brings carries the error, so that main can name it once the display is back.
void handleConsoleError(TextConsole& console, const ConsoleError& error, ShellState state) {
  auto endingOf = [](const ConsoleError& e) { return ErrorEnding{e.number(), e.file, e.folder}; };
  ErrorEnding ending = endingOf(error);
  try {
    if (ErrorTrap trap = console.errorTrap(); trap && !console.handlerActive()) {
      console.enterHandler();
      try {
        trap(console);
      } catch (const ConsoleError& inHandler) {
        ending = endingOf(inHandler);
        console.reportError(inHandler, "error handler");
      }
      console.endProgram();  // a handler that comes back has nothing to return to
    }
    console.reportError(error, shellStateName(state));
  } catch (ProgramEnd& end) {
    end.error = ending;
    throw;
  }
}

void runShell(TextConsole& console) {
  Program program{console, {}};
  ShellState state = ShellState::startUp;
  try {
    for (;;) state = runState(program, state);
  } catch (const ConsoleError& error) {
    handleConsoleError(console, error, state);
  }
}

ConsoleOptions programConsoleOptions(const std::filesystem::path& directory) {
  return ConsoleOptions{directory, wordDataLines()};
}

ConsoleOptions programConsoleOptions(std::vector<BuiltInFile> builtInPictures) {
  return ConsoleOptions{"the program itself", wordDataLines(), std::move(builtInPictures)};
}

}  // namespace kalbosh
