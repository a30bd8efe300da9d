/*
 * Compares shots of a window with what the headless runner draws, pixel by pixel or by the box the
 * lit part fills. headlessPngs has the reference files written, enlarged scales one up, and
 * closestTo keeps taking shots until one matches or time runs out. litBox and placeOf give boxes
 * of the kind nearlyAt compares.
 */
#include "tests/support/window_shots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/wait_for.h"

namespace kalbosh::testing {
namespace {

// Index of a pixel's first colour value, with rows end to end and three values a pixel: x = 2, y =
// 1 at width 10 gives 36.
std::size_t at(const Shot& shot, int x, int y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)) *
         3;
}

}  // namespace

void headlessPngs(const std::filesystem::path& dir, const std::string& script) {
  // The temporary stream closes at the end of this statement, so the script is written out before
  // the runner reads it.
  std::ofstream(dir / "shots.script") << "clock " << kHeldClock << "\n" << script;
  const CommandOutcome run = runIn(dir, std::string(KALBOSH_HEADLESS_BIN) + " --pictures " +
                                            quoted(KALBOSH_PICTURE_DIR) + " shots.script");
  // A failed assertion leaves only this function; the caller goes on unless it checks for a fatal
  // failure.
  ASSERT_EQ(run.status, 0) << run.out;
}

Shot enlarged(const std::filesystem::path& png, int factor) {
  const DecodedPng decoded = decodePng(png);
  Shot shot{decoded.width * factor, decoded.height * factor, {}};
  shot.rgb.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3);
  // Wraps the decoded pixels so that at() can index them by their own width. With factor 2,
  // columns 0 and 1 both read source column 0.
  Shot source{decoded.width, decoded.height, decoded.rgb};
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      for (std::size_t c = 0; c < 3; ++c)
        shot.rgb[at(shot, x, y) + c] = source.rgb[at(source, x / factor, y / factor) + c];
  return shot;
}

long differing(const Shot& a, const Shot& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++n;
  return n;
}

long closestTo(const XServer& x, const std::string& window, const Shot& expected,
               const std::filesystem::path& file) {
  long fewest = -1;
  waitFor(
      [&] {
        const long d = differing(shotOf(x, window, file), expected);
        // A shot of another size gives -1 and is passed over, so the result is -1 only when no
        // shot had the expected size.
        if (d >= 0 && (fewest < 0 || d < fewest)) fewest = d;
        return d == 0;
      },
      kWindowPatience, std::chrono::milliseconds(100));
  return fewest;
}

Box litBox(const Shot& shot) {
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::size_t i = at(shot, x, y);
      // Near-black counts as dark: 8, 8, 8 adds up to 24 and is lit, 7, 8, 8 is not.
      if (shot.rgb[i] + shot.rgb[i + 1] + shot.rgb[i + 2] < 24) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

Box placeOf(const XServer& x, const std::string& window) {
  const CommandOutcome geometry = x.run("xdotool getwindowgeometry " + window);
  Box box;
  const std::size_t position = geometry.out.find("Position: "), size = geometry.out.find("Geometry: ");
  // Both labels must be found before their offsets are used, and a partial read gives an empty
  // box, not a half-filled one.
  if (geometry.status != 0 || position == std::string::npos || size == std::string::npos ||
      std::sscanf(geometry.out.c_str() + position, "Position: %d,%d", &box.x, &box.y) != 2 ||
      std::sscanf(geometry.out.c_str() + size, "Geometry: %dx%d", &box.width, &box.height) != 2)
    return {};
  return box;
}

bool nearlyAt(const Box& a, const Box& b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.width - b.width) <= 1 &&
         std::abs(a.height - b.height) <= 1;
}

std::string describe(const Box& box) {
  return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + "x" +
         std::to_string(box.height);
}

}  // namespace kalbosh::testing
