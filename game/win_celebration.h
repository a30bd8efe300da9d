#pragma once
// The win celebration: flash, picture frames, banner, prompt.

#include "program/program.h"

namespace kalbosh {

ShellState runWinCelebration(Program& program);

}  // namespace kalbosh
