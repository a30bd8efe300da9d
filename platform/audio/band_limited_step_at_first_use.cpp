// The step table of a build that does not carry it as constants (the browser's): worked out from
// its formula the first time it is asked for.
#include "platform/audio/band_limited_step.h"

namespace kalbosh {

const std::array<StepPhase, kStepPhases>& bandLimitedStepTable() {
  static const std::array<StepPhase, kStepPhases> table = computeBandLimitedStepTable();
  return table;
}

}  // namespace kalbosh
