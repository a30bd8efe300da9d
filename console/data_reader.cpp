/*
 * Cuts one item per call, quoted or bare, from comma-separated lines and keeps the position in the
 * reader for the next call.
 */
#include "console/data_reader.h"

#include "console/console_error.h"

namespace kalbosh {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::string readDataItem(DataReader& r) {
  if (!r.line) {
    r.line = 0;
    r.offset = 0;
  }
  if (*r.line >= r.lines.size()) throw ConsoleError(error::outOfData);
  const std::string_view text = r.lines[*r.line];
  std::size_t i = r.offset;
  while (i < text.size() && isBlank(text[i])) ++i;

  std::string item;
  if (i < text.size() && text[i] == '"') {
    const std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos) {
      item = text.substr(i + 1);
      i = text.size();
    } else {
      item = text.substr(i + 1, close - i - 1);
      i = close + 1;
      while (i < text.size() && isBlank(text[i])) ++i;
    }
  } else {
    std::size_t end = text.find(',', i);
    if (end == std::string_view::npos) end = text.size();
    // Only the end is trimmed, and only of spaces: "AB CD ,5" gives "AB CD".
    std::size_t last = end;
    while (last > i && text[last - 1] == ' ') --last;
    item = text.substr(i, last - i);
    i = end;
  }

  // Only text after a closing quote can fail here; the offset has not moved yet.
  if (i < text.size() && text[i] != ',') throw ConsoleError(error::syntax);
  if (i < text.size()) {
    // After a comma that ends the line, the next read gives an empty item before moving on.
    r.offset = i + 1;
  } else {
    ++*r.line;
    r.offset = 0;
  }
  return item;
}

}  // namespace kalbosh
