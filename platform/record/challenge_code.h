#pragma once
// A challenge code: the generator's state after a game's reseed, which fixes the game's secret
// word, in seven characters a friend can type. It does not spell the word: no vowels, a state
// scrambled so that games of the same minute look nothing alike, a version character in front
// and a check character at the end, so that a mistyped character or two characters swapped are
// caught.
//
//   C  WH1W0  R     version (C: the first), the state in five characters, the check
//
// The characters are BCDFGHJKMNPQRSTVWXZ0123456789 (no vowels, no Y, no L), the digits of base
// 29, a prime; the check makes the sum of the seven digits, each weighted by its position (1 to
// 7), a multiple of 29. A code is read in either case, and O, I and L are read as 0, 1 and 1.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalbosh {

inline constexpr std::size_t kChallengeCodeLength = 7;

// The code of the state (24 bits; higher bits are ignored).
std::string challengeCode(std::uint32_t state);

// The state a code carries; nothing for a code that is not one of ours: of another length, with
// a character outside the alphabet, a wrong check, another version, or no state of 24 bits.
std::optional<std::uint32_t> challengeState(std::string_view code);

}  // namespace kalbosh
