// The band-limited step table the build writes against the formula it comes from.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "platform/audio/band_limited_step.h"

namespace kalbosh {
namespace {

TEST(BandLimitedStepTable, TheBuiltConstantsAreTheFormulasToTheLastBit) {
  const auto formula = computeBandLimitedStepTable();
  const auto& built = bandLimitedStepTable();
  // Every differing tap is counted, but only the first is printed: the increment stands after the
  // &&, so it runs for mismatches alone and is 0 just once. Comparing bits rather than values also
  // tells 0.0 from -0.0.
  int differing = 0;
  for (std::size_t p = 0; p < std::size_t{kStepPhases}; ++p)
    for (std::size_t j = 0; j < std::size_t{kStepTaps}; ++j)
      if (std::bit_cast<std::uint64_t>(built[p][j]) != std::bit_cast<std::uint64_t>(formula[p][j]) &&
          differing++ == 0)
        ADD_FAILURE() << "phase " << p << ", tap " << j << ": built " << built[p][j] << ", formula "
                      << formula[p][j];
  EXPECT_EQ(differing, 0) << "taps that differ";
}

TEST(BandLimitedStepTable, EachPhaseIsAWholeStepThatMovesLaterWithThePhase) {
  const auto& table = bandLimitedStepTable();
  // Below any tap index, so the first phase passes the order check whatever its crossing.
  double previousHalf = -1;
  for (std::size_t p = 0; p < std::size_t{kStepPhases}; ++p) {
    double sum = 0, half = -1;
    for (std::size_t j = 0; j < std::size_t{kStepTaps}; ++j) {
      sum += table[p][j];
      // Keeps the first tap where the running sum reaches a half; a later dip and second crossing
      // would not move it.
      if (half < 0 && sum >= 0.5) half = static_cast<double>(j);
    }
    EXPECT_NEAR(sum, 1.0, 1e-12) << "phase " << p;
    EXPECT_GE(half, previousHalf) << "phase " << p << " crosses a half before the phase before it";
    previousHalf = half;
  }
  // After the loop this holds the last phase's crossing, the latest of them all if the order check
  // held.
  EXPECT_EQ(previousHalf, kStepFirstTap + 1) << "the edge's own sample, or the next, takes the larger half";
}

}  // namespace
}  // namespace kalbosh
