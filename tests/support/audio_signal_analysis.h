#pragma once
// Measuring recorded speaker sound: zero crossings, loudness and the stretches that sound.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "console/machine_time.h"
#include "tests/support/shell_command.h"

namespace kalbosh::testing {

inline constexpr double kRate = 48000.0;

inline double frequencyOfDivisor(std::uint16_t divisor) { return static_cast<double>(kPitHz) / divisor; }
inline double samplesOfCycles(Cycles cycles) { return static_cast<double>(cycles) * kRate / kPitHz; }

// The samples of a raw recording: 16-bit little-endian mono.
inline std::vector<std::int16_t> rawSamples(const std::filesystem::path& file) {
  const std::string bytes = readFile(file);
  std::vector<std::int16_t> s(bytes.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
  return s;
}

// Sample positions (interpolated) where the signal changes sign, in [from, to).
inline std::vector<double> zeroCrossings(const std::vector<std::int16_t>& s, std::size_t from,
                                         std::size_t to) {
  std::vector<double> crossings;
  to = std::min(to, s.size());
  for (std::size_t i = from + 1; i < to; ++i) {
    const double a = s[i - 1], b = s[i];
    if ((a < 0 && b >= 0) || (a >= 0 && b < 0)) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  return crossings;
}

// Frequency from the crossings of [from, to): every crossing is half a period after the one before.
inline double crossingFrequency(const std::vector<double>& c) {
  if (c.size() < 3) return 0;
  return static_cast<double>(c.size() - 1) / (2.0 * (c.back() - c.front())) * kRate;
}
inline double crossingFrequency(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  return crossingFrequency(zeroCrossings(s, from, to));
}

// Root mean square relative to full scale, in dB (-infinity for exact silence).
inline double rmsDecibels(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  const double rms = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from))) / 32768.0;
  return 20 * std::log10(rms);
}

inline int peak(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  int p = 0;
  to = std::min(to, s.size());
  for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(int(s[i])));
  return p;
}

// A stretch of sound between stretches of exact silence.
struct Sounding {
  std::size_t first = 0;  // first sample that is not zero
  std::size_t last = 0;   // last sample that is not zero
  double halfFirst = 0;   // where the fade-in passes half the plateau
  double halfLast = 0;    // where the fade-out passes half the plateau
  double plateau = 0;     // typical magnitude in the middle
  double halfLength() const { return halfLast - halfFirst; }
};

// Stretches separated by at least `gap` samples of exact zero.
inline std::vector<Sounding> soundings(const std::vector<std::int16_t>& s, std::size_t gap = 96) {
  std::vector<Sounding> found;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i == s.size()) break;
    Sounding t;
    t.first = t.last = i;
    std::size_t zeros = 0;
    for (; i < s.size() && zeros < gap; ++i) {
      if (s[i] == 0) {
        ++zeros;
      } else {
        zeros = 0;
        t.last = i;
      }
    }
    // The plateau: the median magnitude of the middle half.
    std::vector<int> mags;
    const std::size_t len = t.last - t.first + 1;
    for (std::size_t k = t.first + len / 4; k <= t.first + 3 * len / 4; ++k)
      mags.push_back(std::abs(int(s[k])));
    std::nth_element(mags.begin(), mags.begin() + static_cast<std::ptrdiff_t>(mags.size() / 2), mags.end());
    t.plateau = mags[mags.size() / 2];
    const double half = t.plateau / 2;
    auto level = [&](std::size_t k) { return std::abs(double(s[k])); };
    std::size_t a = t.first;
    while (a < t.last && level(a) < half) ++a;
    t.halfFirst = a == t.first
                      ? static_cast<double>(a)
                      : static_cast<double>(a - 1) + (half - level(a - 1)) / (level(a) - level(a - 1));
    std::size_t b = t.last;
    while (b > t.first && level(b) < half) --b;
    t.halfLast = b == t.last ? static_cast<double>(b)
                             : static_cast<double>(b) + (level(b) - half) / (level(b) - level(b + 1));
    found.push_back(t);
  }
  return found;
}

}  // namespace kalbosh::testing
