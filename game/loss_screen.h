#pragma once
// The loss screen: the word revealed, scattered, and a falling sweep.

#include "shell/program.h"

namespace kalbosh {

ShellState runLossScreen(Program& program);

}  // namespace kalbosh
