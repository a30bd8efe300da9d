#pragma once
// A key pressed on the host's keyboard, as a host hands it to the PC key map (pc_key_map.h):
// which key, and which modifiers were held. Nothing here knows how a terminal encodes keys or
// what the PC makes of them.

#include <cstdint>

namespace kalbosh {

enum class KeyName : std::uint8_t {
  character,  // a key that types ch
  esc,
  enter,
  tab,
  backspace,
  up,
  down,
  left,
  right,
  home,
  end,
  insert,
  del,
  pageUp,
  pageDown,
  keypadCentre,     // the keypad's 5 with Num Lock off
  function,         // F1, F2, ... numbered by fn; beyond F12 the PC has none
  pause,            // Pause, which is Break with Ctrl
  modifierOrMedia,  // Shift, Ctrl, Alt, a lock or a media key pressed alone
};

// Modifier bits. Caps Lock and Num Lock are states, not modifiers, and are never given.
namespace modifier {
inline constexpr unsigned shift = 1, alt = 2, ctrl = 4;
inline constexpr unsigned other = 8;  // Super, Meta, Hyper: keys the PC keyboard lacks
}  // namespace modifier

struct KeyStroke {
  KeyName name = KeyName::character;
  char32_t ch = 0;  // character keys: what the key types, with Shift where Shift was held
  int fn = 0;       // function keys: 1 for F1
  unsigned modifiers = 0;
  friend constexpr bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

}  // namespace kalbosh
