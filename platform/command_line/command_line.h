#pragma once
// A program's command line read against a table of its options; the same table is what --help
// lists, so an option cannot be taken without being described, nor described without being taken.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kalbosh {

struct CommandLineOption {
  std::string name;   // "--pictures"
  std::string value;  // what it takes, as --help names it ("DIR"); empty for a switch
  std::string help;   // what it does, for --help
  // Takes the option's value (empty for a switch); false, with what is wrong with it in `error`,
  // when it is no good.
  std::function<bool(const std::string& value, std::string& error)> take;
  std::string alias = {};  // a short name, such as "-h"
};

// The two kinds of entry most tables hold. Each sets what it is given, which must outlive the
// table: a switch sets `on`; a folder option ("--pictures DIR") takes a folder, not an empty value.
CommandLineOption switchOption(std::string name, std::string help, bool& on, std::string alias = {});
CommandLineOption folderOption(std::string name, std::string help, std::filesystem::path& folder);

struct ParsedCommandLine {
  std::vector<std::string> operands;  // the arguments that are not options, in order
  std::optional<std::string> error;   // the first thing not understood; nothing after it is taken
};

// Reads `arguments` (without the program's name): "--name VALUE", "--name=VALUE", switches and
// operands in any order; "--" ends the options; a lone "-" is an operand.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<CommandLineOption>& options);

// The options as --help lists them: one entry each, the names in a column, their help wrapped
// beside it within 80 columns.
std::string describeOptions(const std::vector<CommandLineOption>& options);

// The project's version, as the build was configured ("1.0.0").
const char* projectVersion();

}  // namespace kalbosh
