// Stand-ins for screen routines that have not landed yet: each ends the program cleanly.
// Delete a stand-in here when its real routine arrives.
#include "game/game_screen.h"
#include "game/loss_screen.h"
#include "game/turns.h"
#include "game/win_celebration.h"
#include "game/word_list.h"
#include "shell/faq_screen.h"

namespace kalbosh {

const std::vector<std::string_view>& wordDataLines() {
  static const std::vector<std::string_view> lines{"EIND"};
  return lines;
}
ShellState runNewGame(Program& p) { p.console.endProgram(); }
ShellState runTurns(Program& p) { p.console.endProgram(); }
ShellState runWinCelebration(Program& p) { p.console.endProgram(); }
ShellState runLossScreen(Program& p) { p.console.endProgram(); }
ShellState runFaqScreen(Program& p) { p.console.endProgram(); }

}  // namespace kalbosh
