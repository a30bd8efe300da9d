#pragma once
// Counting flashes in what a screen showed, after the general and red flash thresholds of the
// common photosensitivity guidelines: a flash is a pair of opposing changes of at least a tenth
// of the relative luminance (the darker state below 0.8), or of saturated red, over the screen.

#include <cstdint>
#include <vector>

namespace kalbosh::testing {

// One shown frame summed up: its time and the screen's mean relative luminance and red flash
// value ((R - G - B) x 320 of linear channels, where red is at least 80 % of the light).
struct FrameSample {
  double seconds = 0;
  double luminance = 0;
  double red = 0;
};

// The mean over the pixels of an RGB image (3 bytes a pixel).
FrameSample sampleFrame(double seconds, const std::uint8_t* rgb, std::size_t pixels);

// The most flashes in any one second of the frames (in time order).
int worstSecondFlashes(const std::vector<FrameSample>& frames);

}  // namespace kalbosh::testing
