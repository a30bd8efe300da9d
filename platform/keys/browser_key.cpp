/*
 * Turns a browser's key event into a PC key in two steps: strokeOf builds a host-neutral
 * KeyStroke, and pcKeyFor decides what the PC makes of it. strokeOf tries the named keys, then the
 * function keys, then a single typed character; what is left counts as a modifier or media key.
 * The modifiers are set first, so each of these exits carries them.
 */
#include "platform/keys/browser_key.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/keys/pc_key_map.h"

namespace kalbosh {
namespace {

struct NamedKey {
  std::string_view key;  // KeyboardEvent.key
  KeyName name;
};

// Matched whole and in exact case against `key`. The space bar is not here: its `key` is a single
// space, which goes the way of a character.
constexpr std::array<NamedKey, 16> kNamedKeys = {{
    {"Escape", KeyName::esc},
    {"Enter", KeyName::enter},
    {"Tab", KeyName::tab},
    {"Backspace", KeyName::backspace},
    {"ArrowUp", KeyName::up},
    {"ArrowDown", KeyName::down},
    {"ArrowLeft", KeyName::left},
    {"ArrowRight", KeyName::right},
    {"Home", KeyName::home},
    {"End", KeyName::end},
    {"Insert", KeyName::insert},
    {"Delete", KeyName::del},
    {"PageUp", KeyName::pageUp},
    {"PageDown", KeyName::pageDown},
    {"Clear", KeyName::keypadCentre},
    {"Pause", KeyName::pause},
}};

// KeyboardEvent.code of the keys whose character Ctrl and Alt take from the key's place.
struct PlacedKey {
  std::string_view code;
  char32_t ch;
};

constexpr std::array<PlacedKey, 12> kPlacedSigns = {{
    {"Minus", U'-'},
    {"Equal", U'='},
    {"BracketLeft", U'['},
    {"BracketRight", U']'},
    {"Backslash", U'\\'},
    {"Semicolon", U';'},
    {"Quote", U'\''},
    {"Comma", U','},
    {"Period", U'.'},
    {"Slash", U'/'},
    {"Backquote", U'`'},
    {"Space", U' '},
}};

// The one code point a UTF-8 string holds, if it holds exactly one.
std::optional<char32_t> soleCodePoint(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(s[0]);
  // The lead byte's high bits tell the length. A continuation byte in first place matches none of
  // the patterns and gives 0, which is refused below.
  const std::size_t length = b0 < 0x80         ? 1
                             : (b0 >> 5) == 6  ? 2
                             : (b0 >> 4) == 14 ? 3
                             : (b0 >> 3) == 30 ? 4
                                               : 0;
  if (length == 0 || s.size() != length) return std::nullopt;
  // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. For C3 A9 that is 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
  char32_t c = length == 1 ? b0 : b0 & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b >> 6) != 2) return std::nullopt;
    c = c << 6 | (b & 0x3F);
  }
  return c;
}

// With Ctrl or Alt the character is the key's place, whatever the system and the layout type there.
std::optional<char32_t> placedCharacter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char32_t>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<char32_t>(code[5]);
  for (const PlacedKey& p : kPlacedSigns)
    if (code == p.code) return p.ch;
  // Other places, such as "Numpad7", have no entry; strokeOf then keeps the character typed.
  return std::nullopt;
}

KeyStroke strokeOf(const BrowserKey& k) {
  KeyStroke stroke;
  stroke.modifiers =
      (k.shift ? modifier::shift : 0) | (k.alt ? modifier::alt : 0) | (k.ctrl ? modifier::ctrl : 0);
  for (const NamedKey& n : kNamedKeys) {
    if (k.key == n.key) {
      stroke.name = n.name;
      return stroke;
    }
  }
  const std::string_view key = k.key;
  // A lone "F" is too short and stays a letter; "Fn" fails the digit test and ends as
  // modifierOrMedia. Numbers above 12 are passed on, for pcKeyFor to answer.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    const int fn = key.size() == 2 ? key[1] - '0' : (key[1] - '0') * 10 + (key[2] - '0');
    if (key.size() == 2 || (key[2] >= '0' && key[2] <= '9')) {
      stroke.name = KeyName::function;
      stroke.fn = fn;
      return stroke;
    }
  }
  const std::optional<char32_t> typed = soleCodePoint(key);
  if (!typed) {
    stroke.name = KeyName::modifierOrMedia;  // "Shift", "CapsLock", "AudioVolumeUp", "Dead" ...
    return stroke;
  }
  // The place overrides the typed character just with Ctrl or Alt: where Alt and the A key type
  // U+00E5, code "KeyA" still gives 'a'. Shift alone keeps what was typed.
  const std::optional<char32_t> placed = (k.ctrl || k.alt) ? placedCharacter(k.code) : std::nullopt;
  stroke.ch = placed ? *placed : *typed;
  return stroke;
}

}  // namespace

std::optional<PcKey> pcKeyFromBrowser(const BrowserKey& key) { return pcKeyFor(strokeOf(key)); }

}  // namespace kalbosh
