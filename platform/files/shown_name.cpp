/*
 * Turns arbitrary bytes into printable ASCII for messages. One escaping loop serves both forms:
 * quoted, where quotes and backslashes are escaped too, and bare, where those two pass as they
 * are.
 */
#include "platform/files/shown_name.h"

#include <algorithm>

namespace kalbosh {
namespace {

constexpr bool printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

void appendEscaped(std::string& out, std::string_view text, bool inQuotes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Unsigned, so that a byte of 0x80 or more gives a valid index into kHex; 0x0A comes out as
    // \x0A.
    const auto byte = static_cast<unsigned char>(c);
    if (inQuotes && (c == '\'' || c == '\\')) {
      out += '\\';
      out += c;
    } else if (printable(byte)) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
}

}  // namespace

std::string quotedText(std::string_view text, std::size_t atMost) {
  std::string out = "'";
  // The cut counts bytes before escaping, so the result can be longer than `atMost`.
  appendEscaped(out, text.substr(0, std::min(text.size(), atMost)), true);
  if (text.size() > atMost) out += "... (" + std::to_string(text.size()) + " bytes)";
  out += '\'';
  return out;
}

std::string shownName(std::string_view name) {
  // An empty name is quoted too, so that a message shows '' rather than nothing.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return printable(static_cast<unsigned char>(c)) && c != '\'' && c != '\\';
  });
  return plain ? std::string(name) : quotedText(name);
}

std::string escapedControls(std::string_view text) {
  std::string out;
  appendEscaped(out, text, false);
  return out;
}

}  // namespace kalbosh
