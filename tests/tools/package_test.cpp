// The Debian package that cpack makes from the build: its files and its relations.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/game_pictures.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::quoted;
using testing::runIn;

TEST(DebianPackage, HoldsTheProgramsThePicturesAndTheManualPage) {
  testing::TempDir out;
  const fs::path build = KALBOSH_BUILD_DIR;
  const CommandOutcome made =
      runIn(out.path(), "flock " + quoted(build / "install.lock") + " " + quoted(KALBOSH_CPACK) +
                            " -G DEB --config " + quoted(build / "CPackConfig.cmake") + " -B " +
                            quoted(out.path()) + " >cpack.log 2>&1");
  ASSERT_EQ(made.status, 0) << testing::readFile(out / "cpack.log");
  const CommandOutcome deb = runIn(out.path(), "ls *.deb");
  ASSERT_EQ(deb.out.find('\n'), deb.out.size() - 1) << "one package: " << deb.out;
  const std::string package = quoted(out / deb.out.substr(0, deb.out.size() - 1));

  const CommandOutcome files = runIn(out.path(), "dpkg-deb -c " + package + " | awk '{print $1, $6}'");
  ASSERT_EQ(files.status, 0);
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"})
    EXPECT_NE(files.out.find("-rwxr-xr-x ./usr/bin/" + std::string(program) + "\n"), std::string::npos)
        << program;
  for (const char* name : testing::kGamePictures)
    EXPECT_NE(files.out.find("-rw-r--r-- ./usr/share/kalbosh/" + std::string(name) + "\n"), std::string::npos)
        << name;
  EXPECT_NE(files.out.find("./usr/share/man/man6/kalbosh.6.gz\n"), std::string::npos) << files.out;

  // Depends from the libraries the programs link; the sound library, opened at run time, only
  // recommended under either of its names.
  const CommandOutcome depends = runIn(out.path(), "dpkg-deb -f " + package + " Depends");
  EXPECT_NE(depends.out.find("libc6"), std::string::npos) << depends.out;
  EXPECT_NE(depends.out.find("libstdc++6"), std::string::npos) << depends.out;
  EXPECT_EQ(depends.out.find("libasound"), std::string::npos) << depends.out;
  EXPECT_EQ(runIn(out.path(), "dpkg-deb -f " + package + " Recommends").out, "libasound2 | libasound2t64\n");
}

}  // namespace
}  // namespace kalbosh
