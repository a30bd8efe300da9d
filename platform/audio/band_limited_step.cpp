#include "platform/audio/band_limited_step.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace kalbosh {
namespace {

// Cut-off 19.5 kHz with a Kaiser window (beta 8.6, about 86 dB stop band): the stop band starts
// just below half the sample rate, so the square wave's harmonics above it do not fold back.
constexpr double kCutoff = 19500.0 / 48000.0;  // cycles per sample
constexpr double kBeta = 8.6;
constexpr int kHalfWidth = kStepTaps / 2 - 1;  // samples on each side of the edge
constexpr int kGridPerSample = kStepPhases * 4;

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

double windowedSinc(double x) {
  const double r = x / kHalfWidth;
  if (r <= -1 || r >= 1) return 0;
  const double window = besselI0(kBeta * std::sqrt(1 - r * r)) / besselI0(kBeta);
  const double arg = 2 * kCutoff * x;
  const double sinc = arg == 0 ? 1 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
  return 2 * kCutoff * sinc * window;
}

}  // namespace

std::array<StepPhase, kStepPhases> computeBandLimitedStepTable() {
  // The step itself: the integral of the windowed sinc on a fine grid from -kHalfWidth to +kHalfWidth.
  const std::size_t points = std::size_t{2} * kHalfWidth * kGridPerSample;
  std::vector<double> step(points + 1, 0.0);
  const double h = 1.0 / kGridPerSample;
  for (std::size_t i = 1; i <= points; ++i) {
    const double a = -kHalfWidth + static_cast<double>(i - 1) * h, b = a + h;
    step[i] = step[i - 1] + (windowedSinc(a) + 4 * windowedSinc((a + b) / 2) + windowedSinc(b)) * h / 6;
  }
  const double total = step[points];
  auto stepAt = [&](double x) {  // x in samples relative to the edge, on the grid
    if (x <= -kHalfWidth) return 0.0;
    if (x >= kHalfWidth) return 1.0;
    const auto index = static_cast<std::size_t>(std::lround((x + kHalfWidth) * kGridPerSample));
    return step[index] / total;
  };

  std::array<StepPhase, kStepPhases> table{};
  for (std::size_t p = 0; p < table.size(); ++p) {
    const double offset = static_cast<double>(p) / kStepPhases;
    double previous = 0;
    for (std::size_t j = 0; j < table[p].size(); ++j) {
      const double x = (static_cast<double>(j) - kStepFirstTap) -
                       offset;  // sample i - kStepFirstTap + j, relative to the edge
      const double value = stepAt(x);
      table[p][j] = value - previous;
      previous = value;
    }
  }
  return table;
}

}  // namespace kalbosh
