/*
 * Turns SDL key events into key strokes in two steps. The key-down step answers at once for keys
 * that name themselves, for the keypad, and for character keys held with Ctrl or Alt. For other
 * character keys it returns nothing and leaves a flag and the modifiers behind, from which the
 * text step builds one stroke per typed character. Each key-down must therefore reach the reader
 * before the text it produces.
 */
#include "hosts/window/sdl_keys.h"

#include <array>

namespace kalbosh {
namespace {

struct NamedScancode {
  SDL_Scancode scancode;
  KeyName name;
};

constexpr std::array<NamedScancode, 17> kNamedKeys = {{
    {SDL_SCANCODE_ESCAPE, KeyName::esc},
    {SDL_SCANCODE_RETURN, KeyName::enter},
    {SDL_SCANCODE_RETURN2, KeyName::enter},
    {SDL_SCANCODE_KP_ENTER, KeyName::enter},
    {SDL_SCANCODE_TAB, KeyName::tab},
    {SDL_SCANCODE_BACKSPACE, KeyName::backspace},
    {SDL_SCANCODE_UP, KeyName::up},
    {SDL_SCANCODE_DOWN, KeyName::down},
    {SDL_SCANCODE_LEFT, KeyName::left},
    {SDL_SCANCODE_RIGHT, KeyName::right},
    {SDL_SCANCODE_HOME, KeyName::home},
    {SDL_SCANCODE_END, KeyName::end},
    {SDL_SCANCODE_INSERT, KeyName::insert},
    {SDL_SCANCODE_DELETE, KeyName::del},
    {SDL_SCANCODE_PAGEUP, KeyName::pageUp},
    {SDL_SCANCODE_PAGEDOWN, KeyName::pageDown},
    {SDL_SCANCODE_PAUSE, KeyName::pause},
}};

// The keypad, from KP_1 to KP_PERIOD: what each types with Num Lock, and is without it.
struct KeypadKey {
  char32_t ch;
  KeyName name;
};
// In the order of SDL's scancodes, where KP_0 follows KP_9, because keyDown indexes by the
// distance from KP_1: KP_0 is 9 places on and finds U'0'.
constexpr std::array<KeypadKey, 11> kKeypad = {{
    {U'1', KeyName::end},
    {U'2', KeyName::down},
    {U'3', KeyName::pageDown},
    {U'4', KeyName::left},
    {U'5', KeyName::keypadCentre},
    {U'6', KeyName::right},
    {U'7', KeyName::home},
    {U'8', KeyName::up},
    {U'9', KeyName::pageUp},
    {U'0', KeyName::insert},
    {U'.', KeyName::del},
}};

// The keys whose character Ctrl and Alt take from the key's place, as the browser host does.
struct PlacedScancode {
  SDL_Scancode scancode;
  char32_t ch;
};
// The four keypad operators must stay here: keyDown dereferences the lookup for them without
// testing it.
constexpr std::array<PlacedScancode, 16> kPlacedKeys = {{
    {SDL_SCANCODE_MINUS, U'-'},
    {SDL_SCANCODE_EQUALS, U'='},
    {SDL_SCANCODE_LEFTBRACKET, U'['},
    {SDL_SCANCODE_RIGHTBRACKET, U']'},
    {SDL_SCANCODE_BACKSLASH, U'\\'},
    {SDL_SCANCODE_SEMICOLON, U';'},
    {SDL_SCANCODE_APOSTROPHE, U'\''},
    {SDL_SCANCODE_COMMA, U','},
    {SDL_SCANCODE_PERIOD, U'.'},
    {SDL_SCANCODE_SLASH, U'/'},
    {SDL_SCANCODE_GRAVE, U'`'},
    {SDL_SCANCODE_SPACE, U' '},
    {SDL_SCANCODE_KP_DIVIDE, U'/'},
    {SDL_SCANCODE_KP_MULTIPLY, U'*'},
    {SDL_SCANCODE_KP_MINUS, U'-'},
    {SDL_SCANCODE_KP_PLUS, U'+'},
}};

// Each KMOD mask covers the left and right key, so either sets the bit. Num Lock is not carried
// over; keyDown tests it in `mod` itself.
unsigned modifiersOf(std::uint16_t mod) {
  return (mod & KMOD_SHIFT ? modifier::shift : 0u) | (mod & KMOD_ALT ? modifier::alt : 0u) |
         (mod & KMOD_CTRL ? modifier::ctrl : 0u) | (mod & KMOD_GUI ? modifier::other : 0u);
}

// Letters come out in lower case even with Shift held, which travels in the stroke's modifiers.
// SDL places the scancode of 0 after that of 9, so 0 needs its own case.
std::optional<char32_t> placedCharacter(SDL_Scancode s) {
  const auto after = [s](SDL_Scancode first) { return static_cast<char32_t>(s - first); };
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return U'a' + after(SDL_SCANCODE_A);
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return U'1' + after(SDL_SCANCODE_1);
  if (s == SDL_SCANCODE_0) return U'0';
  for (const PlacedScancode& p : kPlacedKeys)
    if (p.scancode == s) return p.ch;
  return std::nullopt;
}

// Decodes UTF-8; a broken sequence ends the text.
std::vector<char32_t> codePoints(const char* utf8) {
  std::vector<char32_t> out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    const unsigned b0 = *s;
    // The lead byte's high bits give the length; a stray continuation byte (0x80 to 0xBF) gives 0.
    const int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (length == 0) break;
    // The mask drops the length bits: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is U+00E9.
    char32_t c = length == 1 ? b0 : b0 & (0x7Fu >> length);
    for (int i = 1; i < length; ++i) {
      // The terminating zero fails this test too, so a sequence cut short is not read past its
      // end. Characters already decoded are kept.
      if ((s[i] >> 6) != 2) return out;
      c = c << 6 | (s[i] & 0x3Fu);
    }
    out.push_back(c);
    s += length;
  }
  return out;
}

}  // namespace

std::optional<KeyStroke> SdlKeyReader::keyDown(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod) {
  // Cleared first, so that a key answered below has its text dropped.
  textFollows_ = false;
  KeyStroke stroke;
  stroke.modifiers = modifiersOf(mod);
  for (const NamedScancode& n : kNamedKeys) {
    if (n.scancode == scancode) {
      stroke.name = n.name;
      return stroke;
    }
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    stroke.name = KeyName::function;
    stroke.fn = 1 + (scancode - SDL_SCANCODE_F1);
    return stroke;
  }
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
    stroke.name = KeyName::function;
    stroke.fn = 13 + (scancode - SDL_SCANCODE_F13);
    return stroke;
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
    const KeypadKey& k = kKeypad[static_cast<std::size_t>(scancode - SDL_SCANCODE_KP_1)];
    if (mod & KMOD_NUM)
      stroke.ch = k.ch;
    else
      stroke.name = k.name;
    return stroke;
  }
  if (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PLUS) {
    stroke.ch = *placedCharacter(scancode);
    return stroke;
  }
  if (stroke.modifiers & (modifier::ctrl | modifier::alt)) {
    // By its place; a key the browser has no place for gives what the layout has there.
    if (const std::optional<char32_t> placed = placedCharacter(scancode)) {
      stroke.ch = *placed;
      return stroke;
    }
    // Printable ASCII only: SDL's keycodes for keys without a character lie far above this range.
    if (sym >= 0x20 && sym < 0x7F) {
      stroke.ch = static_cast<char32_t>(sym);
      return stroke;
    }
    return std::nullopt;
  }
  // Shift, the locks, Super and the media keys name no character: the map gives them nothing.
  if ((scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
      scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
      scancode == SDL_SCANCODE_SCROLLLOCK)
    return std::nullopt;
  // Reached only without Ctrl or Alt. The modifiers are kept because the text arrives without
  // them.
  textFollows_ = true;
  modifiers_ = stroke.modifiers;
  return std::nullopt;
}

std::vector<KeyStroke> SdlKeyReader::text(const char* utf8) {
  std::vector<KeyStroke> strokes;
  // The flag stays set until the next key-down, so text delivered in several pieces still counts.
  if (!textFollows_) return strokes;
  for (const char32_t c : codePoints(utf8)) {
    KeyStroke stroke;
    stroke.ch = c;
    stroke.modifiers = modifiers_;
    strokes.push_back(stroke);
  }
  return strokes;
}

}  // namespace kalbosh
