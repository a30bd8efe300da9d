#pragma once
// Reading the word list and choosing the secret word.

#include "program/program.h"

namespace kalbosh {

void loadWordList(Program& program);
void chooseSecretWord(Program& program);

}  // namespace kalbosh
