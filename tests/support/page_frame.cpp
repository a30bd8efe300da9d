/*
 * Fills a page with alternating character and attribute bytes and keeps a view pointing into that
 * same storage, through copies and assignments too.
 */
#include "tests/support/page_frame.h"

namespace kalbosh::testing {

PageFrame::PageFrame(std::uint8_t attribute, std::uint8_t code) {
  for (std::size_t i = 0; i < kPageBytes; i += 2) {
    page[i] = code;
    page[i + 1] = attribute;
  }
  view.page = page.data();
  view.palette = kDefaultPalette;
  view.cursorRow = kRows;
  view.cursorColumn = kColumns + 1;
}

PageFrame::PageFrame(const PageFrame& other) : page(other.page), view(other.view) { view.page = page.data(); }

PageFrame& PageFrame::operator=(const PageFrame& other) {
  page = other.page;
  view = other.view;
  // The copied view still points at the other frame's bytes, which may change or be destroyed
  // first.
  view.page = page.data();
  return *this;
}

void PageFrame::put(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  const std::size_t i = cellOffset(row, column);
  page[i] = code;
  page[i + 1] = attribute;
}

}  // namespace kalbosh::testing
