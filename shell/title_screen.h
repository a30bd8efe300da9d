#pragma once
// Start-up and the title screen.

#include "program/program.h"

namespace kalbosh {

inline constexpr const char* kTitlePicture = "KALBOSH.QZ1";

ShellState runStartUp(Program& program);
ShellState runTitleScreen(Program& program);

}  // namespace kalbosh
