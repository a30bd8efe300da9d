#pragma once
// The loss screen: the word revealed, scattered, and a falling sweep.

#include "program/program.h"

namespace kalbosh {

ShellState runLossScreen(Program& program);

}  // namespace kalbosh
