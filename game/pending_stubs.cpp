// Stand-ins for screen routines that have not landed yet: each ends the program cleanly.
// Delete a stand-in here when its real routine arrives.
#include "game/loss_screen.h"
#include "game/win_celebration.h"
#include "shell/faq_screen.h"

namespace kalbosh {

ShellState runWinCelebration(Program& p) { p.console.endProgram(); }
ShellState runLossScreen(Program& p) { p.console.endProgram(); }
ShellState runFaqScreen(Program& p) { p.console.endProgram(); }

}  // namespace kalbosh
