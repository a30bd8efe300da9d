// A program's command line read against its table of options, and the table as --help lists it.

#include "platform/command_line/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kalbosh {
namespace {

// What a command line of the table below asked for.
struct Taken {
  // Both stay empty until their option is accepted. The cases fill this struct by position, so the
  // order of its fields matters.
  std::string pictures, sound;
  // Counted rather than flagged, so that -h and --help in one line show as two calls.
  int help = 0;
  std::vector<std::string> operands;
  std::string error;
};

// The table's handlers write into the local result through a reference, while the operands and the
// error are copied over from what the parser returns.
Taken parse(const std::vector<std::string>& arguments) {
  Taken t;
  // An empty value name marks a switch, which takes no value; otherwise the name also appears in
  // the message for a missing one, as in "--pictures needs DIR".
  const std::vector<CommandLineOption> options = {
      {"--pictures", "DIR", "read the pictures from DIR only",
       [&t](const std::string& v, std::string&) {
         t.pictures = v;
         return true;
       }},
      {"--sound", "alsa|none", "the sound output",
       [&t](const std::string& v, std::string& error) {
         // The handler gives only the reason and the parser puts the option before it: 'loud' ends
         // as "--sound: 'loud' is not one of alsa, none". The check comes before the store, so a
         // refused value leaves sound empty.
         if (v != "alsa" && v != "none") {
           error = "'" + v + "' is not one of alsa, none";
           return false;
         }
         t.sound = v;
         return true;
       }},
      {"--help", "", "print this help",
       [&t](const std::string&, std::string&) {
         ++t.help;
         return true;
       },
       "-h"},
  };
  const ParsedCommandLine line = parseCommandLine(arguments, options);
  t.operands = line.operands;
  t.error = line.error.value_or("");
  return t;
}

struct LineCase {
  // Becomes part of the test's name, so it must be unique and hold no spaces or dashes.
  const char* name;
  std::vector<std::string> arguments;
  Taken expected;
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, TakesWhatTheTableNames) {
  const Taken t = parse(GetParam().arguments);
  const Taken& e = GetParam().expected;
  EXPECT_EQ(t.error, e.error);
  EXPECT_EQ(t.pictures, e.pictures);
  EXPECT_EQ(t.sound, e.sound);
  EXPECT_EQ(t.help, e.help);
  EXPECT_EQ(t.operands, e.operands);
}

// Arguments are taken left to right and the first error ends the reading: after --play the --help
// is not counted. An option that needs a value takes the next argument even if it starts with a
// dash, while a lone dash is an operand and does not stop the options after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(
        LineCase{"Nothing", {}, {}},
        LineCase{"ValueAfterTheName", {"--pictures", "p", "script"}, {"p", "", 0, {"script"}, ""}},
        LineCase{"ValueAfterAnEqualsSign", {"--sound=none", "x"}, {"", "none", 0, {"x"}, ""}},
        LineCase{"AliasAndNameBothTaken", {"-h", "--help"}, {"", "", 2, {}, ""}},
        LineCase{"LoneDashIsAnOperand", {"-", "--sound", "alsa"}, {"", "alsa", 0, {"-"}, ""}},
        LineCase{"DoubleDashEndsTheOptions", {"--", "--help", "-h"}, {"", "", 0, {"--help", "-h"}, ""}},
        LineCase{"AValueMayStartWithADash", {"--pictures", "-dir"}, {"-dir", "", 0, {}, ""}},
        LineCase{"UnknownOption", {"--play", "--help"}, {"", "", 0, {}, "unknown option --play"}},
        LineCase{"UnknownShortOption", {"-x"}, {"", "", 0, {}, "unknown option -x"}},
        LineCase{"MissingValue", {"--pictures"}, {"", "", 0, {}, "--pictures needs DIR"}},
        LineCase{"ValueToASwitch", {"--help=yes"}, {"", "", 0, {}, "--help takes no value"}},
        LineCase{"RefusedValueStopsThere",
                 {"--sound", "loud", "--help"},
                 {"", "", 0, {}, "--sound: 'loud' is not one of alsa, none"}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The table's common entries: a switch and a folder option set what they were given.
struct EntryCase {
  const char* name;
  std::vector<std::string> arguments;
  bool quiet;
  std::filesystem::path folder;
  std::string error;
};

class CommonEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CommonEntries, SetWhatTheyWereGiven) {
  bool quiet = false;
  std::filesystem::path folder;
  const ParsedCommandLine line = parseCommandLine(
      GetParam().arguments,
      {switchOption("--quiet", "say less", quiet, "-q"), folderOption("--pictures", "the pictures", folder)});
  EXPECT_EQ(line.error.value_or(""), GetParam().error);
  EXPECT_EQ(quiet, GetParam().quiet);
  EXPECT_EQ(folder, GetParam().folder);
}

// "--pictures=" does carry a value, an empty one, so it is refused with a reason after a colon,
// unlike a missing value; "--quiet=no" is refused and leaves the switch unset.
INSTANTIATE_TEST_SUITE_P(
    Entries, CommonEntries,
    ::testing::Values(EntryCase{"Neither", {"x"}, false, "", ""},
                      EntryCase{"SwitchByName", {"--quiet"}, true, "", ""},
                      EntryCase{"SwitchByAlias", {"-q"}, true, "", ""},
                      EntryCase{"ValueToTheSwitch", {"--quiet=no"}, false, "", "--quiet takes no value"},
                      EntryCase{"Folder", {"--pictures", "p/q", "-q"}, true, "p/q", ""},
                      EntryCase{"EmptyFolder", {"--pictures="}, false, "", "--pictures: needs a folder"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(DescribeOptions, ListsEveryOptionWithItsValueAndHelpWithin80Columns) {
  // Three of these words and two spaces make 92 characters, so the help built from them cannot fit
  // on one line of 80.
  const std::string long_help(30, 'w');
  const std::vector<CommandLineOption> options = {
      {"--pictures", "DIR", "read the pictures from DIR only", nullptr},
      {"--help", "", "print this help", nullptr, "-h"},
      {"--colours", "palette|24bit|256|16",
       long_help + " " + long_help + " " + long_help + " the end of a help that needs three lines", nullptr},
  };
  const std::string text = describeOptions(options);
  EXPECT_NE(text.find("  --pictures DIR "), std::string::npos) << text;
  EXPECT_NE(text.find("  -h, --help "), std::string::npos) << text;
  EXPECT_NE(text.find("  --colours palette|24bit|256|16"), std::string::npos) << text;
  // The help texts start in one column, and every line stays within 80.
  const std::size_t column = text.find("read the pictures");
  // The first option's line starts at offset 0, so the offset of its help is already a column; the
  // second's has to be counted from its own line start. This holds only while the first option
  // takes one line.
  const std::size_t helpLine = text.find('\n') + 1;
  EXPECT_EQ(text.find("print this help") - helpLine, column) << text;
  std::size_t start = 0, lines = 0;
  // Only text ended by a newline is measured; the check of the last character below makes sure
  // that no line escapes this.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  EXPECT_GE(lines, 5u) << text;
  EXPECT_NE(text.find("three lines\n"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace kalbosh
