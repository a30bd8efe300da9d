#pragma once
// How failing tests show the bytes a terminal sent: ESC by name, other control bytes in hex.

#include <ostream>
#include <string_view>

namespace kalbosh::testing {

inline std::ostream& printTerminalBytes(std::ostream& os, std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b)
      os << "ESC";
    else if (b < 32 || b >= 127)
      os << "\\x" << std::hex << int(b) << std::dec;
    else
      os << b;
  }
  return os;
}

}  // namespace kalbosh::testing
