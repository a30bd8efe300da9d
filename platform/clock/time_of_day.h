#pragma once
// The system's time of day, local time, as the PC's clock would give it to the program.

#include "console/ports.h"

namespace kalbosh {

TimeOfDay localTimeOfDay();

}  // namespace kalbosh
