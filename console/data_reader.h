#pragma once
// The reader of the built-in data: lines of comma-separated items.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalbosh {

struct DataReader {
  std::vector<std::string_view> lines;  // the built-in data, never changed
  // Unset until the first read; then the line and the offset within it of the next item.
  std::optional<std::size_t> line;
  std::size_t offset = 0;
};

// The next item; error 4 past the last item, error 2 for an item followed by anything but a
// comma or the end of its line.
std::string readDataItem(DataReader& r);

}  // namespace kalbosh
