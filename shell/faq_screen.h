#pragma once
// The screen of questions and answers.

#include "program/program.h"

namespace kalbosh {

inline constexpr const char* kFaqPicture = "kalbosh.QZ2";

ShellState runFaqScreen(Program& program);

}  // namespace kalbosh
