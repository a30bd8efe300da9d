#pragma once
// The command line of kalbosh-picture, callable in-process.

#include <iosfwd>
#include <string>
#include <vector>

namespace kalbosh {

// args without the program name. Status 0 on success, 1 for a file that cannot be read or
// written, 2 for a command line that makes no sense.
int runPictureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kalbosh
