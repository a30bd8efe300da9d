#pragma once
// The band-limited step: how one edge of the square wave lands on the 48 kHz sample grid.

#include <array>
#include <cstddef>

namespace kalbosh {

inline constexpr int kStepTaps = 32;                     // samples touched by one edge
inline constexpr int kStepPhases = 256;                  // sub-sample positions of an edge
inline constexpr int kStepFirstTap = kStepTaps / 2 - 1;  // taps before the edge's sample

// For an edge at sample position i + phase / kStepPhases, tap j is the change of the
// band-limited unit step between sample i - kStepFirstTap + j and the sample before it.
// The taps of every phase add up to exactly 1, so a running sum of them settles on the new level.
using StepPhase = std::array<double, kStepTaps>;
// The table: constants worked out by the build (band_limited_step_maker.cpp), nothing to compute;
// in the browser, worked out the first time it is asked for (band_limited_step_at_first_use.cpp).
const std::array<StepPhase, kStepPhases>& bandLimitedStepTable();
// The same worked out from its formula (a Kaiser-windowed sinc, integrated), some milliseconds.
std::array<StepPhase, kStepPhases> computeBandLimitedStepTable();

}  // namespace kalbosh
