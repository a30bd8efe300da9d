/*
 * Decodes a PNG by running an external script that writes a temporary file beside it, then reads
 * that file back and deletes it.
 */
#include "tests/support/png_decode.h"

#include <sstream>

#include "tests/support/shell_command.h"

namespace kalbosh::testing {

DecodedPng decodePng(const std::filesystem::path& png) {
  DecodedPng decoded;
  const std::filesystem::path out = png.string() + ".rgb";
  const CommandOutcome run =
      runIn(png.parent_path(), quoted(KALBOSH_PYTHON) + " " + quoted(KALBOSH_PNG_DECODER) + " " +
                                   quoted(png) + " " + quoted(out) + " 2>&1");
  // The command sends its error stream to standard output, so run.out can carry the decoder's
  // message.
  if (run.status != 0) {
    decoded.error = "the decoder failed: " + run.out;
    return decoded;
  }
  const std::string bytes = readFile(out);
  std::filesystem::remove(out);
  std::istringstream header(bytes);
  header >> decoded.width >> decoded.height;
  // Pixels start right after the first line break; the line before it holds width and height as
  // text.
  const std::size_t start = bytes.find('\n') + 1;
  decoded.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return decoded;
}

std::vector<std::uint8_t> rgbOf(const std::uint8_t* rgba, std::size_t pixels) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) rgb.insert(rgb.end(), rgba + i * 4, rgba + i * 4 + 3);
  return rgb;
}

}  // namespace kalbosh::testing
