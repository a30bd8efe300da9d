// scripts/install-deps.sh against stand-ins for dpkg-query, apt-cache and apt-get: the sound
// library under either of its names, and no apt-get at all when everything is installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::quoted;
using testing::readFile;
using testing::runIn;

// A system where every package is installed but those named in `absent`, and the archive offers
// every package but those named in `notOffered`.
struct FakeSystem {
  std::string absent, notOffered;
};

struct DepsCase {
  const char* name;
  FakeSystem system;
  std::string installs;  // what apt-get install is asked for, "" for no apt-get at all
};

class InstallDeps : public ::testing::TestWithParam<DepsCase> {
 protected:
  testing::TempDir dir;
  void stub(const char* name, const std::string& body) {
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / name) << "#!/bin/sh\n" << body;
    fs::permissions(dir / "bin" / name, fs::perms::owner_all, fs::perm_options::add);
  }
  std::string apt(const FakeSystem& s) {
    const std::string log = quoted(dir / "apt-get.log");
    stub("id", "echo 0\n");
    stub("dpkg-query", "for p; do :; done\ncase \" " + s.absent + " \" in *\" $p \"*) exit 1;; esac\n" +
                           "printf 'install ok installed'\n");
    stub("apt-cache",
         "p=$2\necho \"$p:\"\necho '  Installed: (none)'\ncase \" " + s.notOffered +
             " \" in *\" $p \"*) echo '  Candidate: (none)';; *) echo '  Candidate: 1.0-1';; esac\n");
    stub("apt-get", "echo \"$*\" >> " + log + "\n");
    const auto r =
        runIn(dir.path(), "PATH=" + quoted(dir / "bin") + ":$PATH " +
                              quoted(fs::path(KALBOSH_SOURCE_DIR) / "scripts" / "install-deps.sh") +
                              " 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    return readFile(dir / "apt-get.log");
  }
};

TEST_P(InstallDeps, InstallsOnlyWhatIsMissing) {
  const std::string log = apt(GetParam().system);
  if (GetParam().installs.empty()) {
    EXPECT_EQ(log, "");
  } else {
    EXPECT_EQ(log, "update -qq\ninstall -y -qq " + GetParam().installs + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, InstallDeps,
    ::testing::Values(
        DepsCase{"Debian13Complete", {"libasound2", "libasound2"}, ""},
        DepsCase{"Debian12Complete", {"libasound2t64", "libasound2t64"}, ""},
        DepsCase{"Debian13WithoutSound", {"libasound2 libasound2t64", "libasound2"}, "libasound2t64"},
        DepsCase{"Debian12WithoutSoundOrCmake",
                 {"cmake libasound2 libasound2t64", "libasound2t64"},
                 "cmake libasound2"},
        DepsCase{"Debian13WithoutTmux", {"tmux libasound2", "libasound2"}, "tmux"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kalbosh
