#pragma once
// A key as the PC keyboard BIOS reports it.

#include <cstdint>
#include <string_view>

namespace kalbosh {

struct PcKey {
  enum class Kind : std::uint8_t {
    character,  // a character code 1 to 255 (code)
    extended,   // code 0 with a scan code (scan)
    ctrlBreak,  // Ctrl-Break
    none,       // a key the BIOS yields no code for (Ctrl+Up, Alt+Esc, ...)
  };
  Kind kind = Kind::none;
  std::uint8_t code = 0;
  std::uint8_t scan = 0;

  static constexpr PcKey character(std::uint8_t c) { return {Kind::character, c, 0}; }
  static constexpr PcKey extended(std::uint8_t s) { return {Kind::extended, 0, s}; }
  static constexpr PcKey ctrlBreak() { return {Kind::ctrlBreak, 0, 0}; }
  static constexpr PcKey noCode() { return {Kind::none, 0, 0}; }
  friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79, down = 80,
                              pageDown = 81, insert = 82, del = 83;
inline constexpr std::uint8_t shiftF1 = 84;  // Shift+F1..F10: 84..93
inline constexpr std::uint8_t ctrlF1 = 94;   // Ctrl+F1..F10: 94..103
inline constexpr std::uint8_t altF1 = 104;   // Alt+F1..F10: 104..113
inline constexpr std::uint8_t ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117, ctrlPageDown = 118,
                              ctrlHome = 119, ctrlPageUp = 132;
inline constexpr std::uint8_t alt1 = 120;  // Alt+1..Alt+9: 120..128, Alt+0: 129
inline constexpr std::uint8_t alt0 = 129;
inline constexpr std::uint8_t f11 = 133, f12 = 134, shiftF11 = 135, shiftF12 = 136, ctrlF11 = 137,
                              ctrlF12 = 138, altF11 = 139, altF12 = 140;

// Scan code of the function key Fn (1 to 12), unmodified.
constexpr std::uint8_t functionKey(int n) {
  return n <= 10 ? static_cast<std::uint8_t>(f1 + n - 1) : (n == 11 ? f11 : f12);
}

// Scan code of the letter key (A to Z), as Alt+letter reports it.
constexpr std::uint8_t altLetter(char upper) {
  constexpr std::uint8_t table[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return table[upper - 'A'];
}
}  // namespace scan

// The texts pollKey and waitKey give for the keys the game knows by name: their character codes.
namespace keyText {
inline constexpr std::string_view enter = "\r", esc = "\x1b", backspace = "\b";
}  // namespace keyText

}  // namespace kalbosh
