#include "tests/support/pane_capture.h"

#include <sstream>

#include "tests/support/script_run.h"

namespace kalbosh::testing {
namespace {

// The colours in force, as the SGR text that set them; empty: the pane's default.
struct PaneColours {
  std::string fg, bg;
};

std::vector<std::string> parametersOf(const std::string& params) {
  std::vector<std::string> parts;
  std::stringstream in(params);
  for (std::string part; std::getline(in, part, ';');) parts.push_back(part);
  return parts;
}

// Applies the parameter at k, and leaves k on the last one it took (a colour of the 256 or of
// 24 bits takes the numbers after it).
void applyParameter(const std::vector<std::string>& parts, std::size_t& k, PaneColours& colours) {
  const std::string& p = parts[k];
  if (p == "0" || p.empty()) {
    colours = {};
  } else if ((p == "38" || p == "48") && k + 1 < parts.size()) {
    const std::size_t take = parts[k + 1] == "2" ? 4 : 2;
    std::string value = p;
    for (std::size_t m = 1; m <= take && k + m < parts.size(); ++m) {
      value += ';';
      value += parts[k + m];
    }
    (p == "38" ? colours.fg : colours.bg) = value;
    k += take;
  } else if (p == "39") {
    colours.fg.clear();
  } else if (p == "49") {
    colours.bg.clear();
  } else if (p.size() == 2 && (p[0] == '3' || p[0] == '9')) {
    colours.fg = p;
  } else if (p.size() == 2 && p[0] == '4') {
    colours.bg = p;
  }
}

// Takes the colour sequence that starts at `at` (ESC [); returns where its final m stands.
std::size_t takeColours(const std::u32string& all, std::size_t at, PaneColours& colours) {
  std::string params;
  std::size_t end = at + 2;
  for (; end < all.size() && all[end] != U'm'; ++end) params += static_cast<char>(all[end]);
  const std::vector<std::string> parts = parametersOf(params);
  for (std::size_t k = 0; k < parts.size(); ++k) applyParameter(parts, k, colours);
  return end;
}

}  // namespace

PaneGrid parseCapture(const std::string& text) {
  PaneGrid grid(1);
  PaneColours colours;
  const std::u32string all = decodeUtf8(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == U'\n') {
      grid.emplace_back();
    } else if (all[i] == 0x1b && i + 1 < all.size() && all[i + 1] == U'[') {
      i = takeColours(all, i, colours);
    } else {
      grid.back().push_back({all[i], colours.fg, colours.bg});
    }
  }
  return grid;
}

}  // namespace kalbosh::testing
