// What the browser tests take from the build, as JSON on stdout: the screen's glyphs as the
// headless runner's `screen` spells them, and the names of the pictures the build makes.
//   {"glyphs": ["\u0020", ...], "pictures": ["KALBOSH.QZ1", ...]}

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/cp437.h"

int main() {
  std::string out = "{\"glyphs\": [";
  for (int code = 0; code < 256; ++code) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "%s\"\\u%04X\"", code ? ", " : "",
                  static_cast<unsigned>(kalbosh::cp437Glyph(static_cast<std::uint8_t>(code))));
    out += escaped;
  }
  out += "], \"pictures\": [";
  std::string_view names = KALBOSH_PICTURE_NAMES;  // separated by commas
  for (bool first = true; !names.empty(); first = false) {
    const std::size_t end = names.find(',');
    out += (first ? "\"" : ", \"") + std::string(names.substr(0, end)) + "\"";
    names = end == std::string_view::npos ? std::string_view{} : names.substr(end + 1);
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}
