/*
 * Splits captured terminal text into rows of cells, keeping the current colours as it goes. Colour
 * sequences change that state and add no cell; it carries over line breaks until another sequence
 * changes it.
 */
#include "tests/support/pane_capture.h"

#include <sstream>

#include "tests/support/script_run.h"

namespace kalbosh::testing {

PaneGrid parseCapture(const std::string& text) {
  PaneGrid grid(1);
  std::string fg, bg;
  std::u32string all = decodeUtf8(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    char32_t c = all[i];
    if (c == U'\n') {
      grid.emplace_back();
    } else if (c == 0x1b && i + 1 < all.size() && all[i + 1] == U'[') {
      std::string params;
      std::size_t j = i + 2;
      for (; j < all.size() && all[j] != U'm'; ++j) params += static_cast<char>(all[j]);
      // Leaves i on the closing m, which the loop's own increment then steps past.
      i = j;
      std::vector<std::string> parts;
      std::stringstream ps(params);
      for (std::string part; std::getline(ps, part, ';');) parts.push_back(part);
      for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        if (p == "0" || p.empty()) {
          fg.clear();
          bg.clear();
        } else if ((p == "38" || p == "48") && k + 1 < parts.size()) {
          // An extended colour takes 4 more parameters in the form 38;2;r;g;b and 2 in 38;5;n.
          // They are stored as one value and skipped, so that none is read as a code of its own.
          std::size_t take = parts[k + 1] == "2" ? 4 : 2;
          std::string value = p;
          for (std::size_t m = 1; m <= take && k + m < parts.size(); ++m) value += ";" + parts[k + m];
          (p == "38" ? fg : bg) = value;
          k += take;
        } else if (p == "39") {
          fg.clear();
        } else if (p == "49") {
          bg.clear();
        } else if ((p.size() == 2 && (p[0] == '3' || p[0] == '9'))) {
          fg = p;
        } else if (p.size() == 2 && p[0] == '4') {
          bg = p;
        }
      }
    } else {
      grid.back().push_back({c, fg, bg});
    }
  }
  return grid;
}

}  // namespace kalbosh::testing
