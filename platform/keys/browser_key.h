#pragma once
// A key press as the page reports it, and the PC key it gives.

#include <optional>
#include <string>

#include "console/pc_key.h"

namespace kalbosh {

// The fields of a KeyboardEvent the game needs.
struct BrowserKey {
  std::string key;   // KeyboardEvent.key: "a", "A", "Enter", "F1", "ArrowUp", "Shift" ...
  std::string code;  // KeyboardEvent.code: "KeyA", "Digit1", "Numpad7" ...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The PC key the press gives; nothing for a press the PC would not report (a lone modifier).
std::optional<PcKey> pcKeyFromBrowser(const BrowserKey& key);

}  // namespace kalbosh
