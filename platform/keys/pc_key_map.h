#pragma once
// What the PC keyboard BIOS reports for a key pressed with modifiers: a character code, an
// extended key's scan code, Ctrl-Break, a key without a code, or nothing at all. The BIOS looks
// at Alt first, then Ctrl, then Shift; a lower modifier is ignored while a higher one is held.
//
// Both hosts feed it. The terminal host parses the terminal's bytes into key strokes
// (hosts/terminal/key_parser.h). The browser host builds a stroke from each keydown
// KeyboardEvent: `key` names the key ("Enter", "Escape", "Tab", "Backspace", "ArrowUp", "Home",
// "PageDown", "Insert", "Delete", "F1".."F24" as function with its number, "Pause", "Clear" for
// the keypad's 5, "Shift", "Control", "Alt", "CapsLock" and media keys as modifierOrMedia); any
// other single character of `key` is a character key with that character. With Ctrl or Alt held
// the character comes from `code` instead ("KeyA" -> 'a', "Digit1" -> '1', "Minus" -> '-',
// "Equal" -> '=', "BracketLeft" -> '['), since `key` then depends on the system and the layout.
// shiftKey, ctrlKey and altKey give the modifier bits, metaKey gives modifier::other. Key-up
// events are not strokes.

#include <optional>

#include "console/pc_key.h"
#include "platform/keys/key_stroke.h"

namespace kalbosh {

// Nothing when the PC gets no key at all: a modifier alone, a character outside code page 437,
// a control character typed as a character, Pause without Ctrl.
std::optional<PcKey> pcKeyFor(const KeyStroke&);

}  // namespace kalbosh
