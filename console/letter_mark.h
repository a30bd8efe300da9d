#pragma once
// The verdict on one letter of a guess. The game scores with it, and the console tells a host's
// game observer a scored row in it, so the two never need translating.

#include <array>

namespace kalbosh {

enum class LetterMark : int { white = 0, green = 1, orange = 2 };

// The five marks of one scored row, guess position 1 to 5.
using RowMarks = std::array<LetterMark, 5>;

}  // namespace kalbosh
