// scripts/install-deps.sh against stand-ins for dpkg-query, apt-cache and apt-get: each purpose
// asks for its own packages only, without the recommended extras; the sound library under either
// of its names; no package tool at all when everything is installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::quoted;
using testing::readFile;
using testing::runIn;

// A system where every package is installed but those named in `absent` ("all": none is), and
// the archive offers every package but those named in `notOffered`; npm is on the path unless
// every package is absent.
struct FakeSystem {
  std::string absent, notOffered;
};

class InstallDeps : public ::testing::Test {
 protected:
  testing::TempDir dir;
  void stub(const char* name, const std::string& body) {
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / name) << "#!/bin/sh\n" << body;
    fs::permissions(dir / "bin" / name, fs::perms::owner_all, fs::perm_options::add);
  }
  // What apt-get was called with, one line a call, after running the script for `purposes`.
  std::string apt(const FakeSystem& s, const std::string& purposes) {
    const std::string log = quoted(dir / "apt-get.log");
    stub("id", "echo 0\n");
    stub("dpkg-query", "for p; do :; done\ncase \" " + s.absent +
                           " \" in *\" $p \"*|*\" all \"*) exit 1;; esac\n" +
                           "printf 'install ok installed'\n");
    stub("apt-cache",
         "p=$2\necho \"$p:\"\necho '  Installed: (none)'\ncase \" " + s.notOffered +
             " \" in *\" $p \"*) echo '  Candidate: (none)';; *) echo '  Candidate: 1.0-1';; esac\n");
    stub("apt-get", "echo \"$*\" >> " + log + "\n");
    // Only the stand-ins and the few tools the script itself uses are on the path.
    for (const char* tool : {"grep", "cat"})
      if (!fs::exists(dir / "bin" / tool)) fs::create_symlink(fs::path("/bin") / tool, dir / "bin" / tool);
    fs::remove(dir / "apt-get.log");
    fs::remove(dir / "bin" / "npm");
    if (s.absent != "all") stub("npm", "");
    const auto r =
        runIn(dir.path(), "PATH=" + quoted(dir / "bin") + " /bin/bash " +
                              quoted(fs::path(KALBOSH_SOURCE_DIR) / "scripts" / "install-deps.sh") + " " +
                              purposes + " 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    return readFile(dir / "apt-get.log");
  }
  // The packages of the one install call in `log`, which must follow an update.
  static std::vector<std::string> installed(const std::string& log) {
    const std::string prefix = "update -qq\ninstall -y -qq --no-install-recommends ";
    EXPECT_EQ(log.rfind(prefix, 0), 0u) << log;
    std::istringstream words(log.substr(std::min(prefix.size(), log.size())));
    std::vector<std::string> packages;
    for (std::string w; words >> w;) packages.push_back(w);
    return packages;
  }
};

struct DepsCase {
  const char* name;
  FakeSystem system;
  std::string purposes;
  std::string installs;  // what apt-get install is asked for, "" for no apt-get at all
};

class InstallDepsOnSystems : public InstallDeps, public ::testing::WithParamInterface<DepsCase> {};

TEST_P(InstallDepsOnSystems, InstallsOnlyWhatIsMissing) {
  const std::string log = apt(GetParam().system, GetParam().purposes);
  if (GetParam().installs.empty()) {
    EXPECT_EQ(log, "");
  } else {
    EXPECT_EQ(log, "update -qq\ninstall -y -qq --no-install-recommends " + GetParam().installs + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, InstallDepsOnSystems,
    ::testing::Values(
        DepsCase{"Debian13Complete", {"libasound2", "libasound2"}, "", ""},
        DepsCase{"Debian12Complete", {"libasound2t64", "libasound2t64"}, "", ""},
        DepsCase{"Debian13WithoutSound", {"libasound2 libasound2t64", "libasound2"}, "", "libasound2t64"},
        DepsCase{"Debian12WithoutSoundOrCmake",
                 {"cmake libasound2 libasound2t64", "libasound2t64"},
                 "play",
                 "cmake libasound2"},
        DepsCase{"Debian13WithoutTmux", {"tmux libasound2", "libasound2"}, "test", "tmux"},
        // The packages of the tests only are no business of a player's.
        DepsCase{"PlayWithoutTmux", {"tmux libasound2", "libasound2"}, "play", ""},
        DepsCase{"PackageWithoutSound", {"libasound2 libasound2t64", "libasound2"}, "package", ""},
        DepsCase{
            "WebWithoutEmscripten", {"emscripten tmux libasound2", "libasound2"}, "play web", "emscripten"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(InstallDeps, OnAnEmptySystemPlayAsksForTheCompilerCmakeNinjaAndTheSoundLibraryOnly) {
  const std::vector<std::string> packages = installed(apt({"all", "libasound2"}, "play"));
  EXPECT_EQ(std::set<std::string>(packages.begin(), packages.end()),
            (std::set<std::string>{"cmake", "ninja-build", "g++", "libasound2t64"}));
}

TEST_F(InstallDeps, OnAnEmptySystemTheSiteAddsEmscriptenAndItsHelpers) {
  const std::vector<std::string> packages = installed(apt({"all", "libasound2"}, "web"));
  const std::set<std::string> set(packages.begin(), packages.end());
  for (const char* p :
       {"cmake", "ninja-build", "g++", "libasound2t64", "emscripten", "node-acorn", "python3", "npm"})
    EXPECT_TRUE(set.count(p)) << p;
  for (const char* p : {"libgtest-dev", "chromium", "tmux", "lintian", "dpkg-dev"})
    EXPECT_FALSE(set.count(p)) << p;
}

TEST_F(InstallDeps, OnAnEmptySystemTheTestsAskForEverythingOnce) {
  const std::vector<std::string> packages = installed(apt({"all", "libasound2"}, ""));
  const std::set<std::string> set(packages.begin(), packages.end());
  EXPECT_EQ(set.size(), packages.size()) << "a package asked for twice";
  for (const char* p : {"cmake", "ninja-build", "g++", "libasound2t64", "emscripten", "node-acorn", "python3",
                        "dpkg-dev", "libgtest-dev", "libgmock-dev", "libbenchmark-dev", "clang", "tmux",
                        "chromium", "fonts-pc", "lintian", "desktop-file-utils", "appstream", "npm"})
    EXPECT_TRUE(set.count(p)) << p;
  EXPECT_EQ(installed(apt({"all", "libasound2"}, "test")), packages);
}

TEST_F(InstallDeps, AnUnknownPurposeInstallsNothing) {
  stub("apt-get", "echo \"$*\" >> " + quoted(dir / "apt-get.log") + "\n");
  const auto r = runIn(dir.path(), "PATH=" + quoted(dir / "bin") + ":$PATH " +
                                       quoted(fs::path(KALBOSH_SOURCE_DIR) / "scripts" / "install-deps.sh") +
                                       " games 2>/dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(readFile(dir / "apt-get.log"), "");
}

}  // namespace
}  // namespace kalbosh
