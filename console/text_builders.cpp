/*
 * Builds texts from character codes, checking the arguments before anything is allocated; a count
 * of 0 gives an empty text.
 */
#include "console/text_builders.h"

#include "console/console_error.h"

namespace kalbosh {

Text charText(int code) {
  if (code < 0 || code > 255) throw ConsoleError(error::illegalFunctionCall);
  return Text(1, static_cast<char>(code));
}

Text repeatChar(int count, int code) {
  if (count < 0 || code < 0 || code > 255) throw ConsoleError(error::illegalFunctionCall);
  return Text(static_cast<std::size_t>(count), static_cast<char>(code));
}

}  // namespace kalbosh
