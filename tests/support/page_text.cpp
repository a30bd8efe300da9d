/*
 * Turns the cells of a page row into strings or checks them, counting columns from 1.
 */
#include "tests/support/page_text.h"

namespace kalbosh::testing {

std::string rowText(const Page& page, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(cellChar(page, row, c)));
  return s;
}

bool rowIsBlank(const Page& page, int row, std::uint8_t attribute) {
  for (int c = 1; c <= 80; ++c)
    if (cellChar(page, row, c) != ' ' || cellAttr(page, row, c) != attribute) return false;
  return true;
}

std::string trimmedRow(const Page& page, int row) {
  std::string s = rowText(page, row);
  // On a blank row the search returns npos, and adding 1 wraps to 0, so everything is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace kalbosh::testing
