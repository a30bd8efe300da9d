#pragma once
// The eight pictures as the build made them, carried in the program itself: read where no
// folder of pictures is found, so that the program copied alone still plays.

#include <vector>

#include "console/memory_image.h"

namespace kalbosh {

const std::vector<BuiltInFile>& builtInPictures();

}  // namespace kalbosh
