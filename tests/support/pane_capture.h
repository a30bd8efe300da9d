#pragma once
// What `tmux capture-pane -p -e` shows: the pane's cells with their colours.

#include <string>
#include <vector>

namespace kalbosh::testing {

// One cell of the pane as capture-pane -e shows it; colours as the SGR text that set them.
struct PaneCell {
  char32_t glyph = U' ';
  std::string fg, bg;
};
using PaneGrid = std::vector<std::vector<PaneCell>>;

PaneGrid parseCapture(const std::string& text);

}  // namespace kalbosh::testing
