#pragma once
// The window's key presses as strokes for the shared key map (platform/keys/pc_key_map.h),
// the strokes the browser host makes of the same physical keys: a key that names itself (Enter,
// Esc, the arrows, F1 ...) and, with Ctrl or Alt held, a character key by its place (the
// scancode, as the browser's KeyboardEvent.code); any other character key by the text it types
// in the player's layout (SDL's text input, as the browser's KeyboardEvent.key). The keypad
// types its digits with Num Lock on and is the arrows and the rest with it off. Key repeats are
// the system's, passed on as they come.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/keys/key_stroke.h"

namespace kalbosh {

class SdlKeyReader {
 public:
  // A key went down (or repeats): its stroke, or nothing when the text that follows gives it,
  // or when it gives none.
  std::optional<KeyStroke> keyDown(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod);
  // Text typed: a stroke for each character, when the key-down before left its stroke to the
  // text; nothing for text that a key already given typed too (Alt+A types "a" on X11).
  std::vector<KeyStroke> text(const char* utf8);

 private:
  bool textFollows_ = false;
  unsigned modifiers_ = 0;
};

}  // namespace kalbosh
