// The window game's place on a desktop, as the system's own tools read it: the menu entry checked
// by desktop-file-validate, the metainfo by appstreamcli (with no network), each naming the
// other, the program and this version; the metainfo's screenshots are the headless runner's.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::quoted;
using testing::runIn;

// Reads the menu entry and the metainfo from the source tree and checks them in two ways: standard
// validators run as shell commands, and the single values are compared with what the program and
// the repository hold. The entry is parsed here, while the metainfo goes through a Python script
// that prints one key=value line per fact. Both file names are built from one id, which the files
// must also name inside, so changing the id means renaming and editing both together.
const fs::path kDesktop = fs::path(KALBOSH_SOURCE_DIR) / "desktop";
constexpr const char* kId = "org.example.Kalbosh";

fs::path entryFile() { return kDesktop / (std::string(kId) + ".desktop"); }
fs::path metainfoFile() { return kDesktop / (std::string(kId) + ".metainfo.xml"); }

// The keys of the entry's [Desktop Entry] group.
std::map<std::string, std::string> entryKeys() {
  std::istringstream lines(testing::readFile(entryFile()));
  std::map<std::string, std::string> keys;
  bool inGroup = false;
  for (std::string line; std::getline(lines, line);) {
    // A group header switches collecting on or off, so keys of later groups, such as a [Desktop
    // Action ...] one, do not overwrite those of the main group.
    if (!line.empty() && line[0] == '[') inGroup = line == "[Desktop Entry]";
    const std::size_t equals = line.find('=');
    // Splits at the first equals sign, so a value may contain more of them. A key given twice
    // keeps its last value.
    if (inGroup && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// The metainfo's facts, each key with its values in the file's order (metainfo_facts.py).
std::map<std::string, std::vector<std::string>> metainfoFacts() {
  const CommandOutcome facts =
      runIn(kDesktop, quoted(KALBOSH_PYTHON) + " " +
                          quoted(fs::path(KALBOSH_SOURCE_DIR) / "tests/desktop/metainfo_facts.py") + " " +
                          quoted(metainfoFile()));
  // Expected rather than asserted, because a fatal gtest assertion cannot be used in a function
  // that returns a value. The caller goes on with whatever facts were printed.
  EXPECT_EQ(facts.status, 0);
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream lines(facts.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) out[line.substr(0, equals)].push_back(line.substr(equals + 1));
  }
  return out;
}

// Asks the shell whether the tool can be found. The name goes into the command unquoted, so pass a
// plain command name.
bool have(const char* tool) {
  return runIn(kDesktop, std::string("command -v ") + tool + " >/dev/null").status == 0;
}

TEST(DesktopEntry, DesktopFileValidateFindsNothingToSay) {
  ASSERT_TRUE(have("desktop-file-validate")) << "desktop-file-utils is needed (scripts/install-deps.sh test)";
  // Error output is merged into the text, so a mere hint or warning fails the empty-output check
  // below even when the tool exits with 0.
  const CommandOutcome check = runIn(kDesktop, "desktop-file-validate " + quoted(entryFile()) + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "");
}

TEST(DesktopEntry, StartsTheWindowGameUnderItsIconAmongTheGames) {
  // Looked up with at(), so a missing key throws and fails the test instead of reading as an empty
  // value.
  const std::map<std::string, std::string> keys = entryKeys();
  EXPECT_EQ(keys.at("Type"), "Application");
  EXPECT_EQ(keys.at("Name"), "Kalbosh");
  EXPECT_EQ(keys.at("Exec"), "kalbosh-window");
  EXPECT_EQ(keys.at("Terminal"), "false");
  EXPECT_EQ(keys.at("Icon"), kId);
  // Game is the main category; one of its own beside it.
  const std::string categories = ";" + keys.at("Categories");
  // The semicolon put in front lets the first category be found like the others. Searching for
  // Game with both its semicolons matters, since LogicGame; also ends in Game;.
  EXPECT_NE(categories.find(";Game;"), std::string::npos) << categories;
  EXPECT_NE(categories.find(";LogicGame;"), std::string::npos) << categories;
}

TEST(Metainfo, AppstreamFindsNoErrorOrWarning) {
  ASSERT_TRUE(have("appstreamcli")) << "appstream is needed (scripts/install-deps.sh test)";
  const CommandOutcome check =
      runIn(kDesktop, "appstreamcli validate --no-net --no-color " + quoted(metainfoFile()) + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
  // Only lines starting with E: or W: fail here. Other remarks of the tool are let through as long
  // as its exit status is 0.
  std::istringstream lines(check.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.rfind("E:", 0), 0u) << check.out;
    EXPECT_NE(line.rfind("W:", 0), 0u) << check.out;
  }
}

TEST(Metainfo, NamesTheEntryTheProgramThisVersionAndARating) {
  // Not const, because operator[] is used: a missing key gives an empty list, so the comparison
  // fails with a readable message instead of an exception.
  auto facts = metainfoFacts();
  EXPECT_EQ(facts["type"], std::vector<std::string>{"desktop-application"});
  EXPECT_EQ(facts["id"], std::vector<std::string>{kId});
  EXPECT_EQ(facts["name"], std::vector<std::string>{"Kalbosh"});
  EXPECT_EQ(facts["launchable"], std::vector<std::string>{entryFile().filename().string()});
  EXPECT_EQ(facts["binary"], std::vector<std::string>{"kalbosh-window"});
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(facts["category"], (std::vector<std::string>{"Game", "LogicGame"}));
  EXPECT_EQ(facts["content_rating"], std::vector<std::string>{"oars-1.1"});
  // Newest first: this version, and the first one.
  ASSERT_EQ(facts["release"].size(), 2u);
  // A release fact holds the version, a space and the date, so the text up to the first space is
  // compared with the project's version.
  EXPECT_EQ(facts["release"][0].substr(0, facts["release"][0].find(' ')), KALBOSH_PROJECT_VERSION);
  EXPECT_EQ(facts["release"][1], "1.0.0 2026-12-25");
}

TEST(Metainfo, ItsScreenshotsAreTheRunnersUnderTheHomePage) {
  auto facts = metainfoFacts();
  ASSERT_EQ(facts["homepage"].size(), 1u);
  const std::string home = facts["homepage"][0];
  EXPECT_EQ(home.rfind("https://", 0), 0u) << home;
  ASSERT_FALSE(facts["screenshot"].empty());
  for (const std::string& shot : facts["screenshot"]) {
    // Each fact is an address, a width and a height separated by blanks. Sizes left out stay 0 and
    // fail against the real picture.
    std::istringstream words(shot);
    std::string url;
    int width = 0, height = 0;
    words >> url >> width >> height;
    // Must be fatal, since the name below is cut out by position: 12 is the length of
    // screenshots/. The home page has to end in a slash for this prefix to match.
    ASSERT_EQ(url.rfind(home + "screenshots/", 0), 0u) << url;
    // A picture of the repository's screenshots folder, which its own script makes.
    const std::string name = url.substr(home.size() + 12);
    const fs::path picture = fs::path(KALBOSH_SOURCE_DIR) / "screenshots" / name;
    // replace_extension changes the path in place, so it works on a copy and leaves picture
    // pointing at the image decoded next.
    EXPECT_TRUE(fs::exists(fs::path(picture).replace_extension(".script"))) << name;
    const testing::DecodedPng png = testing::decodePng(picture);
    ASSERT_EQ(png.error, "") << name;
    // The size stated in the metainfo must be that of the decoded image, so a picture made anew at
    // another size needs its entry changed too.
    EXPECT_EQ(png.width, width) << name;
    EXPECT_EQ(png.height, height) << name;
  }
}

}  // namespace
}  // namespace kalbosh
