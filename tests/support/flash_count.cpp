/*
 * Reduces each RGB frame to two means, then looks for swings in their series over time. The
 * luminance and red series go separately through the same swing finder and sliding window, and the
 * larger count wins. Samples must be in time order, since both passes only move forwards.
 */
#include "tests/support/flash_count.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kalbosh::testing {

namespace {

double linear(std::uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The times at which a signal changed by at least `threshold` against its last extreme, each
// change opposite to the one before.
std::vector<double> transitions(const std::vector<FrameSample>& frames, double FrameSample::*signal,
                                double threshold, bool luminance) {
  std::vector<double> at;
  if (frames.empty()) return at;
  double extreme = frames[0].*signal;
  int direction = 0;  // of the last transition
  for (const FrameSample& f : frames) {
    const double v = f.*signal;
    // After a rise the extreme follows the peak, after a fall the trough, so gradual changes add
    // up. At threshold 0.1, the luminances 0.2, 0.25, 0.35, 0.5, 0.38 give a rise at 0.35 and a
    // fall at 0.38, measured from 0.5.
    if (direction > 0 && v > extreme) extreme = v;
    if (direction < 0 && v < extreme) extreme = v;
    const int towards = v > extreme ? 1 : -1;
    const double darker = std::min(v, extreme);
    if (std::abs(v - extreme) >= threshold && towards != direction && (!luminance || darker < 0.8)) {
      at.push_back(f.seconds);
      direction = towards;
      extreme = v;
    }
  }
  return at;
}

int worstSecond(const std::vector<double>& at) {
  int worst = 0;
  std::size_t first = 0;
  for (std::size_t last = 0; last < at.size(); ++last) {
    while (at[last] - at[first] > 1.0) ++first;
    worst = std::max(worst, static_cast<int>(last - first + 1));
  }
  // Two opposing changes make one flash, so an unpaired one is dropped: 7 changes give 3.
  return worst / 2;
}

}  // namespace

FrameSample sampleFrame(double seconds, const std::uint8_t* rgb, std::size_t pixels) {
  static const auto table = [] {
    std::array<double, 256> t{};
    for (std::size_t i = 0; i < 256; ++i) t[i] = linear(static_cast<std::uint8_t>(i));
    return t;
  }();
  double luminance = 0, red = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const double r = table[rgb[3 * i]], g = table[rgb[3 * i + 1]], b = table[rgb[3 * i + 2]];
    luminance += 0.2126 * r + 0.7152 * g + 0.0722 * b;
    // The sum test keeps black pixels from dividing by zero. Pure red scores 320, so a sixteenth
    // of a black screen turning pure red moves the mean by 20.
    if (r + g + b > 0 && r / (r + g + b) >= 0.8) red += std::max(0.0, (r - g - b) * 320);
  }
  return {seconds, luminance / static_cast<double>(pixels), red / static_cast<double>(pixels)};
}

int worstSecondFlashes(const std::vector<FrameSample>& frames) {
  return std::max(worstSecond(transitions(frames, &FrameSample::luminance, 0.1, true)),
                  worstSecond(transitions(frames, &FrameSample::red, 20, false)));
}

}  // namespace kalbosh::testing
