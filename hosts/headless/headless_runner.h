#pragma once
// kalbosh-headless: runs the program from a script, with no terminal and no sound device, on
// machine time without pacing, and prints what the script asks for.

#include <filesystem>
#include <iosfwd>

#include "platform/comfort/comfort_view.h"

namespace kalbosh {

// Exit status 0 after a complete run, also one ended by a missing picture or an error report
// (then one line on err names it); 1 (with a message on err) when a file the script asks for
// cannot be written; 2 (with a message on err naming the line) for a script that cannot be
// read, in which case nothing runs. `comfort` changes only what `png` writes.
int runHeadlessScript(std::istream& script, std::ostream& out, std::ostream& err,
                      const std::filesystem::path& directory = ".", ComfortOptions comfort = {});

}  // namespace kalbosh
