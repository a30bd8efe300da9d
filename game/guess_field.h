#pragma once
// The guess entry field.

#include "console/text_console.h"

namespace kalbosh {

// Reads a guess at (row, column) after printing prompt; row and column come back as where the
// field starts. Returns only on Enter with five letters; Esc ends the program.
Text readGuess(TextConsole& console, float& row, float& column, const Text& prompt, float maxLength);

}  // namespace kalbosh
