/*
 * Turns one browser key event into a PC key by trying groups in order: function keys, editing
 * keys, control keys, letters and digits by position, then printable ASCII. The first match
 * returns, so the order decides. A key with no mapping gives nullopt, while some recognised keys
 * give noCode() under certain modifiers.
 */
#include "platform/web/browser_key.h"

#include <array>
#include <string_view>

namespace kalbosh {

// TEMPORARY: a minimal mapping of its own until the shared PC key map (platform/keys) is merged;
// then this file only turns a BrowserKey into the shared map's input.
namespace {

struct Named {
  std::string_view key;
  std::uint8_t scan;
  std::uint8_t ctrlScan;  // 0: Ctrl gives the same code
};

constexpr std::array<Named, 10> kEditingKeys = {{
    {"ArrowUp", scan::up, 0},
    {"ArrowDown", scan::down, 0},
    {"ArrowLeft", scan::left, scan::ctrlLeft},
    {"ArrowRight", scan::right, scan::ctrlRight},
    {"Home", scan::home, scan::ctrlHome},
    {"End", scan::end, scan::ctrlEnd},
    {"PageUp", scan::pageUp, scan::ctrlPageUp},
    {"PageDown", scan::pageDown, scan::ctrlPageDown},
    {"Insert", scan::insert, 0},
    {"Delete", scan::del, 0},
}};

// Alt wins over Ctrl, and Ctrl over Shift. F1 to F10 count up from a base, so Shift+F3 is shiftF1
// + 2; F11 and F12 are looked up by name.
std::optional<PcKey> functionKey(const BrowserKey& k, int n) {
  if (n <= 10) {
    const int base = k.alt ? scan::altF1 : k.ctrl ? scan::ctrlF1 : k.shift ? scan::shiftF1 : scan::f1;
    return PcKey::extended(static_cast<std::uint8_t>(base + n - 1));
  }
  const bool eleven = n == 11;
  if (k.alt) return PcKey::extended(eleven ? scan::altF11 : scan::altF12);
  if (k.ctrl) return PcKey::extended(eleven ? scan::ctrlF11 : scan::ctrlF12);
  if (k.shift) return PcKey::extended(eleven ? scan::shiftF11 : scan::shiftF12);
  return PcKey::extended(eleven ? scan::f11 : scan::f12);
}

}  // namespace

std::optional<PcKey> pcKeyFromBrowser(const BrowserKey& k) {
  const std::string_view key = k.key, code = k.code;
  // The length check keeps the typed letter F out, and the digit check ensures std::stoi has a
  // number to read. F13 and above fall through to nullopt.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    const int n = std::stoi(std::string(key.substr(1)));
    if (n >= 1 && n <= 12) return functionKey(k, n);
  }
  for (const Named& e : kEditingKeys) {
    if (key != e.key) continue;
    // Ctrl with an up or down arrow gives no code, but Ctrl with Insert or Delete falls back to
    // the plain code.
    if (k.alt || (k.ctrl && e.ctrlScan == 0 && (e.scan == scan::up || e.scan == scan::down)))
      return PcKey::noCode();
    return PcKey::extended(k.ctrl && e.ctrlScan ? e.ctrlScan : e.scan);
  }
  if (key == "Enter") return PcKey::character(13);
  if (key == "Escape") return k.alt ? PcKey::noCode() : PcKey::character(27);
  if (key == "Backspace") return k.alt ? PcKey::noCode() : PcKey::character(8);
  if (key == "Tab") return k.shift ? PcKey::extended(scan::shiftTab) : PcKey::character(9);
  if (key == "Pause" && k.ctrl) return PcKey::ctrlBreak();
  // Letters and digits with Alt or Ctrl go by the key's place, whatever the layout types there.
  if (code.size() == 4 && code.substr(0, 3) == "Key") {
    const char upper = code[3];
    if (k.alt) return PcKey::extended(scan::altLetter(upper));
    // KeyC with Ctrl gives 'C' - 'A' + 1 = 3. With neither modifier the letter falls through to
    // the typed character below.
    if (k.ctrl) return PcKey::character(static_cast<std::uint8_t>(upper - 'A' + 1));
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && k.alt) {
    const char d = code[5];
    // Digit3 gives alt1 + 2; 0 is taken separately because it does not precede 1 in this
    // numbering.
    return PcKey::extended(d == '0' ? scan::alt0 : static_cast<std::uint8_t>(scan::alt1 + d - '1'));
  }
  // Space is matched before the printable test, so it still works with Ctrl or Alt held.
  if (key == " ") return PcKey::character(32);
  if (key.size() == 1 && key[0] > 32 && key[0] < 127 && !k.ctrl && !k.alt)
    return PcKey::character(static_cast<std::uint8_t>(key[0]));
  return std::nullopt;
}

}  // namespace kalbosh
