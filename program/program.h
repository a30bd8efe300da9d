#pragma once
// The program's variables and the console, handed to every screen routine. This folder holds
// only such records, below game and shell, so that both can name states and variables.

#include "console/text_console.h"
#include "program/game_state.h"
#include "program/shell_state.h"
#include "program/word_list.h"

namespace kalbosh {

// Every variable of the game, so that "all zero or empty" is one assignment.
struct ProgramVariables {
  GameState game;
  WordList words;
  Text titleKey;
  Text keyText;       // a key read by a loop of the FAQ screen or the win prompt
  float counter = 0;  // the pauseLoop counter
};

struct Program {
  TextConsole& console;
  ProgramVariables vars;
};

// The reset of program state: the console's side and every variable.
void resetProgramState(Program& program);

}  // namespace kalbosh
