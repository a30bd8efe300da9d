// ./play.sh and ./play-web.sh as a player runs them: play.sh builds what an install takes, so the
// install commands work right after it; a failed site build shows its errors and fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::quoted;
using testing::readFile;
using testing::runIn;

TEST(PlayScript, BuildsWhatAnInstallTakesAndTheInstallWorksRightAfter) {
  testing::TempDir dir;
  const fs::path build = dir / "build";
  const CommandOutcome play =
      runIn(KALBOSH_SOURCE_DIR, "KALBOSH_BUILD_DIR=" + quoted(build) + " ./play.sh --version 2>" +
                                    quoted(dir / "stderr") + " </dev/null");
  ASSERT_EQ(play.status, 0) << readFile(dir / "stderr") << readFile(build / "play-build.log");
  EXPECT_EQ(play.out.rfind("Building Kalbosh, first start only\n", 0), 0u) << play.out;
  // The build's progress on one line, cleared before the game starts.
  EXPECT_NE(play.out.find("\r\x1b[K["), std::string::npos) << play.out;
  const std::string version = std::string("\r\x1b[Kkalbosh ") + KALBOSH_PROJECT_VERSION + "\n";
  EXPECT_EQ(play.out.substr(play.out.size() - std::min(play.out.size(), version.size())), version)
      << play.out;
  EXPECT_FALSE(fs::exists(build / "tests")) << "the tests are for ./test.sh";

  const fs::path prefix = dir / "prefix";
  const CommandOutcome install = runIn(dir.path(), quoted(KALBOSH_CMAKE) + " --install " + quoted(build) +
                                                       " --prefix " + quoted(prefix) + " >install.log 2>&1");
  ASSERT_EQ(install.status, 0) << readFile(dir / "install.log");
  for (const char* file :
       {"bin/kalbosh", "bin/kalbosh-headless", "bin/kalbosh-picture", "share/kalbosh/KALBOSH.QZ1",
        "share/man/man6/kalbosh.6.gz", "share/man/man6/kalbosh-headless.6.gz"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  EXPECT_EQ(runIn(dir.path(), quoted(prefix / "bin" / "kalbosh-headless") + " --version").out,
            std::string("kalbosh-headless ") + KALBOSH_PROJECT_VERSION + "\n");

  // The terminal game's package; where SDL2 is found the window has a package of its own beside it.
  const CommandOutcome package =
      runIn(build, quoted(KALBOSH_CPACK) + " -G DEB >cpack.log 2>&1 && ls kalbosh_*.deb");
  EXPECT_EQ(package.status, 0) << readFile(build / "cpack.log");
  EXPECT_EQ(package.out.rfind(std::string("kalbosh_") + KALBOSH_PROJECT_VERSION + "_", 0), 0u) << package.out;
}

TEST(PlayWebScript, AFailedBuildShowsItsErrorsAndFails) {
  testing::TempDir dir;
  // Stand-ins: emcmake runs what it is given, and the build fails as Ninja does, with the
  // compiler's error on standard output.
  fs::create_directory(dir / "bin");
  // The unnamed stream is closed at the end of its statement, so the script is complete on disk
  // before anything runs it.
  std::ofstream(dir / "bin" / "emcmake") << "#!/bin/sh\nexec \"$@\"\n";
  // A call without --build, such as the configure step, exits 0 at once. Only the build call gets
  // as far as the messages and the exit status 1.
  std::ofstream(dir / "bin" / "cmake") << "#!/bin/sh\n"
                                          "case \"$*\" in *--build*) ;; *) exit 0;; esac\n"
                                          "echo '[1/2] Building CXX object hosts/web/web_main.cpp.o'\n"
                                          "echo 'FAILED: hosts/web/web_main.cpp.o'\n"
                                          "echo 'web_main.cpp:1:1: error: the stand-in build fails'\n"
                                          "exit 1\n";
  // A newly written file has no execute permission, and the shell would pass over it in the search
  // path.
  for (const char* tool : {"emcmake", "cmake"})
    fs::permissions(dir / "bin" / tool, fs::perms::owner_all, fs::perm_options::add);
  const CommandOutcome r =
      runIn(KALBOSH_SOURCE_DIR, "PATH=" + quoted(dir / "bin") +
                                    ":$PATH KALBOSH_WEB_BUILD_DIR=" + quoted(dir / "web") +
                                    " timeout 120 ./play-web.sh </dev/null 2>" + quoted(dir / "stderr"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Building the Kalbosh site, first start only"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[1/2] Building CXX object"), std::string::npos) << "its progress: " << r.out;
  EXPECT_EQ(r.out.find("http://"), std::string::npos) << "nothing is served: " << r.out;
  EXPECT_NE(readFile(dir / "stderr").find("web_main.cpp:1:1: error: the stand-in build fails"),
            std::string::npos)
      << readFile(dir / "stderr");
}

}  // namespace
}  // namespace kalbosh
