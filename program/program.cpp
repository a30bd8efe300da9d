#include "program/program.h"

namespace kalbosh {

void resetProgramState(Program& program) {
  program.console.resetProgramState();  // refuses below the top level before anything changes
  program.vars = ProgramVariables{};
}

}  // namespace kalbosh
