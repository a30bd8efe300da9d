#pragma once
// A game of the terminal program with its time of day held (kalbosh-held-clock), known in
// advance from the headless runner held at the same time: its pages, its secret words, and a
// guess that shows all three marks.

#include <array>
#include <string>
#include <vector>

namespace kalbosh::testing {

// The time both hold, as kalbosh-held-clock takes it and the runner's `clock` command.
inline constexpr const char* kHeldClock = "12:00:00.50";

// A page as the headless runner shows it.
struct Page {
  std::vector<std::u32string> glyphs;  // 25 rows of 80
  std::vector<std::string> attrs;      // 25 rows of 160 hex digits
  std::array<int, 16> palette{};
};

// The page after `script` (its lines end with a line break), the clock held; empty on failure.
Page headlessPage(const std::string& script);

// The secret word of the game whose guess field the script leaves waiting, as its loss names it.
// The generator is reseeded from the held clock at each game but keeps part of its state, so
// each game of a run has a word of its own.
std::string secretWord(const std::string& toGuessField);

// A letter the word does not hold.
char absentFrom(const std::string& word);
// Five of a letter.
std::string repeated(char c);

// A guess for the first game whose boxes show all three marks (as the runner colours them).
std::string threeMarkGuess(const std::string& secret);

}  // namespace kalbosh::testing
