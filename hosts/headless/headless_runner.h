#pragma once
// kalbosh-headless: runs the program from a script, with no terminal and no sound device, on
// machine time without pacing, and prints what the script asks for.

#include <filesystem>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "console/memory_image.h"
#include "platform/comfort/comfort_view.h"

namespace kalbosh {

class ScriptSource;

// Exit status 0 after a complete run, also one ended by a missing picture or an error report
// (then one line on err names it); 1 (with a message on err naming the line) when a file the
// script asks for cannot be written; 2 (with a message on err naming the line, or `name` and
// the reason) for a script that cannot be read. A script that can be read twice (a file) is read
// whole first, and then nothing runs when it cannot be; one that comes through a pipe runs up to
// the line that cannot. Either way the script is read a line at a time, and what a later command
// may still need is kept in flat memory (hosts/headless/headless_host.h).
// `comfort` changes only what `png` writes. Given `builtInPictures`, the pictures are read from
// them instead of `directory`, and an error names them "the program itself".
int runHeadlessScript(ScriptSource& script, std::ostream& out, std::ostream& err,
                      const std::filesystem::path& directory = ".", std::string_view name = "the script",
                      ComfortOptions comfort = {}, const std::vector<BuiltInFile>* builtInPictures = nullptr);
int runHeadlessScript(std::istream& script, std::ostream& out, std::ostream& err,
                      const std::filesystem::path& directory = ".", ComfortOptions comfort = {});

}  // namespace kalbosh
