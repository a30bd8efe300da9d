#pragma once
// The error trap of the title and FAQ screens: "Missing file!", a tone, the end.

#include "console/text_console.h"

namespace kalbosh {

[[noreturn]] void missingFileHandler(TextConsole& console);

}  // namespace kalbosh
