/*
 * Matches arguments against a table of options and formats the same table as help text. The parser
 * walks the arguments once, finds each option by name or alias, settles where its value comes from
 * and hands it to the entry's callback; the ready-made entries write straight into the caller's
 * variable. It stops at the first error, so options before that one have already taken effect.
 */
#include "platform/command_line/command_line.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "platform/files/shown_name.h"

namespace kalbosh {

namespace {

constexpr std::size_t kWidth = 80;

const CommandLineOption* optionNamed(const std::vector<CommandLineOption>& options, const std::string& name) {
  // The first match in table order wins.
  for (const CommandLineOption& option : options)
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
  return nullptr;
}

std::string heading(const CommandLineOption& option) {
  std::string text = option.alias.empty() ? option.name : option.alias + ", " + option.name;
  return option.value.empty() ? text : text + " " + option.value;
}

// `text` cut at spaces into lines of at most `width` characters (a longer word stands alone).
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    // The extra 1 is the joining space. An empty line takes its word whatever the length, so an
    // overlong word leaves no blank line before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

CommandLineOption switchOption(std::string name, std::string help, bool& on, std::string alias) {
  return {std::move(name), "", std::move(help),
          [&on](const std::string&, std::string&) {
            on = true;
            return true;
          },
          std::move(alias)};
}

CommandLineOption folderOption(std::string name, std::string help, std::filesystem::path& folder) {
  return {std::move(name), "DIR", std::move(help), [&folder](const std::string& dir, std::string& error) {
            // An empty value gets here from "--pictures=" or from an empty next argument.
            if (dir.empty()) {
              error = "needs a folder";
              return false;
            }
            folder = dir;
            return true;
          }};
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<CommandLineOption>& options) {
  ParsedCommandLine parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The size test makes operands of "" and "-".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      parsed.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Only long options split, and at the first '=': "--a=b=c" gives the name "--a" and the value
    // "b=c". With npos the substr below keeps the whole argument.
    const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const CommandLineOption* option = optionNamed(options, name);
    if (!option) {
      parsed.error = "unknown option " + shownName(name);
      return parsed;
    }
    std::string value;
    // A switch refuses even an empty value, as in "--name=".
    if (option->value.empty()) {
      if (equals != std::string::npos) {
        parsed.error = name + " takes no value";
        return parsed;
      }
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is consumed whatever it looks like, even one that starts with '-'.
      value = arguments[++i];
    } else {
      parsed.error = name + " needs " + option->value;
      return parsed;
    }
    if (std::string wrong; !option->take(value, wrong)) {
      parsed.error = std::string(name).append(": ").append(wrong);
      return parsed;
    }
  }
  return parsed;
}

std::string describeOptions(const std::vector<CommandLineOption>& options) {
  // With a longest heading of 10 characters the column is 14: two spaces of indent, the heading,
  // two spaces of gap. The cap of 30 leaves the help at least 50 characters.
  std::size_t column = 0;
  for (const CommandLineOption& option : options) column = std::max(column, heading(option).size());
  // The help starts two spaces after the longest heading, unless that leaves it too narrow.
  column = std::min<std::size_t>(column + 4, 30);
  std::string text;
  for (const CommandLineOption& option : options) {
    const std::string head = "  " + heading(option);
    const std::vector<std::string> lines = wrapped(option.help, kWidth - column);
    std::size_t first = 0;
    // A heading of 27 makes a head of 29, and 29 + 2 is past the cap of 30, so its help starts on
    // the next line.
    if (head.size() + 2 <= column && !lines.empty()) {
      text += head + std::string(column - head.size(), ' ') + lines[0] + "\n";
      first = 1;
    } else {
      text += head + "\n";
    }
    for (std::size_t i = first; i < lines.size(); ++i) text += std::string(column, ' ') + lines[i] + "\n";
  }
  return text;
}

const char* projectVersion() { return KALBOSH_VERSION; }

}  // namespace kalbosh
