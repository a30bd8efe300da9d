#pragma once
// Reading the page of a console in tests.

#include <string>

#include "console/page.h"

namespace kalbosh::testing {

// The character codes of a row, columns `from` to `to`, as bytes.
std::string rowText(const Page& page, int row, int from = 1, int to = 80);
// True when every cell of the row holds a blank in this attribute.
bool rowIsBlank(const Page& page, int row, std::uint8_t attribute);
// The row's text with trailing blanks removed.
std::string trimmedRow(const Page& page, int row);

}  // namespace kalbosh::testing
