#pragma once
// What kalbosh-headless --help says of the script: its commands, one entry each, and the key names.
// A new script command gets its entry here.

#include <string_view>

namespace kalbosh {

std::string_view scriptCommandsHelp();

}  // namespace kalbosh
