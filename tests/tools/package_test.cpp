// The Debian package that cpack makes from the build: its files, its relations, its documents,
// and lintian's verdict on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/elf_facts.h"
#include "tests/support/game_pictures.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::quoted;
using testing::runIn;

class DebianPackage : public ::testing::Test {
 protected:
  // One package for all the tests here, made in a folder of its own.
  static void SetUpTestSuite() {
    out_ = std::make_unique<testing::TempDir>();
    const fs::path build = KALBOSH_BUILD_DIR;
    made_ = runIn(out_->path(), "flock " + quoted(build / "install.lock") + " " + quoted(KALBOSH_CPACK) +
                                    " -G DEB --config " + quoted(build / "CPackConfig.cmake") + " -B " +
                                    quoted(out_->path()) + " >cpack.log 2>&1 && ls *.deb");
  }
  static void TearDownTestSuite() { out_.reset(); }
  void SetUp() override {
    ASSERT_EQ(made_.status, 0) << testing::readFile(*out_ / "cpack.log");
    ASSERT_EQ(made_.out.find('\n'), made_.out.size() - 1) << "one package: " << made_.out;
  }
  static std::string package() { return quoted(*out_ / made_.out.substr(0, made_.out.size() - 1)); }
  static std::string run(const std::string& command) { return runIn(out_->path(), command).out; }

  static std::unique_ptr<testing::TempDir> out_;
  static CommandOutcome made_;
};

std::unique_ptr<testing::TempDir> DebianPackage::out_;
CommandOutcome DebianPackage::made_;

TEST_F(DebianPackage, HoldsTheProgramsWhereDebianPutsGamesThePicturesAndTheManualPages) {
  const std::string files = run("dpkg-deb -c " + package() + " | awk '{print $1, $6}'");
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"}) {
    EXPECT_NE(files.find("-rwxr-xr-x ./usr/games/" + std::string(program) + "\n"), std::string::npos)
        << files;
    EXPECT_NE(files.find("./usr/share/man/man6/" + std::string(program) + ".6.gz\n"), std::string::npos)
        << files;
  }
  EXPECT_EQ(files.find("./usr/bin/"), std::string::npos) << files;
  for (const char* name : testing::kGamePictures)
    EXPECT_NE(files.find("-rw-r--r-- ./usr/share/kalbosh/" + std::string(name) + "\n"), std::string::npos)
        << name;
}

TEST_F(DebianPackage, HoldsTheReadmeTheCopyrightAndTheChangelog) {
  const std::string files = run("dpkg-deb -c " + package() + " | awk '{print $6}'");
  for (const char* doc : {"README.md", "copyright", "changelog.gz"})
    EXPECT_NE(files.find("./usr/share/doc/kalbosh/" + std::string(doc) + "\n"), std::string::npos) << files;
  // The copyright names the font's author and licence beside the program's own.
  const std::string copyright =
      run("dpkg-deb --fsys-tarfile " + package() + " | tar -xOf - ./usr/share/doc/kalbosh/copyright");
  EXPECT_EQ(
      copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
  EXPECT_NE(copyright.find("Copyright: 2015-2016 VileR\nLicense: CC-BY-SA-4.0\n"), std::string::npos);
  EXPECT_NE(copyright.find("\nLicense: CC-BY-SA-4.0\n Attribution-ShareAlike 4.0 International"),
            std::string::npos);
  const std::string changelog = run("dpkg-deb --fsys-tarfile " + package() +
                                    " | tar -xOf - ./usr/share/doc/kalbosh/changelog.gz | gzip -dc");
  EXPECT_EQ(changelog.rfind(std::string("kalbosh (") + KALBOSH_PROJECT_VERSION + ") ", 0), 0u) << changelog;
  EXPECT_NE(changelog.find(std::string(" -- ") + KALBOSH_PACKAGE_MAINTAINER + "  "), std::string::npos)
      << changelog;
}

TEST_F(DebianPackage, DependsOnWhatTheProgramsLinkAndRecommendsTheSoundLibrary) {
  // Depends from the libraries the programs link; the sound library, opened at run time, only
  // recommended under either of its names.
  const std::string depends = run("dpkg-deb -f " + package() + " Depends");
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << depends;
  EXPECT_EQ(depends.find("libasound"), std::string::npos) << depends;
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Recommends"), "libasound2 | libasound2t64\n");
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Version"), std::string(KALBOSH_PROJECT_VERSION) + "\n");
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Maintainer"), std::string(KALBOSH_PACKAGE_MAINTAINER) + "\n");
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Section"), "games\n");
}

TEST_F(DebianPackage, TheRunnerFromUsrGamesFindsThePicturesOfThePackage) {
  testing::TempDir root, elsewhere;
  ASSERT_EQ(runIn(root.path(), "dpkg-deb -x " + package() + " .").status, 0);
  const CommandOutcome title = runIn(
      elsewhere.path(), "printf 'idle\\nscreen\\n' | " + quoted(root / "usr/games/kalbosh-headless") + " -");
  EXPECT_EQ(title.status, 0);
  EXPECT_NE(title.out.find("the five-letter word game"), std::string::npos) << title.out;
}

TEST_F(DebianPackage, TheProgramsAreHardenedStrippedAndLinkTheCppRuntimeShared) {
  testing::TempDir root;
  ASSERT_EQ(runIn(root.path(), "dpkg-deb -x " + package() + " .").status, 0);
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"}) {
    const testing::ElfFacts elf = testing::readElfFacts(root / "usr/games" / program);
    ASSERT_TRUE(elf.read) << elf.report;
    EXPECT_TRUE(elf.positionIndependent) << program;
    EXPECT_TRUE(elf.relro) << program;
    EXPECT_TRUE(elf.bindNow) << program;
    EXPECT_TRUE(elf.imported.count("__stack_chk_fail")) << program << ": no stack protector";
    EXPECT_TRUE(testing::needsLibrary(elf, "libstdc++.so")) << program;
    EXPECT_FALSE(elf.symbolTable) << program << " is not stripped";
    EXPECT_FALSE(elf.debugInfo) << program << " carries its debugging information";
    if (KALBOSH_FORTIFIED) {
      EXPECT_EQ(testing::unfortifiedPrintfCalls(elf), std::set<std::string>{}) << program;
    }
  }
}

TEST_F(DebianPackage, LintianPedanticNamesNoMissingHardening) {
  ASSERT_EQ(runIn(out_->path(), "command -v lintian >/dev/null").status, 0)
      << "lintian is needed (scripts/install-deps.sh test)";
  // Every tag, down to the informational ones, where lintian reports what hardening it misses;
  // a build without FORTIFY (the sanitizers') is not asked for it.
  const CommandOutcome lintian =
      runIn(out_->path(), "TMPDIR=. lintian --pedantic --display-info " + package() + " 2>&1");
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);) {
    if (!KALBOSH_FORTIFIED && line.find("hardening-no-fortify-functions") != std::string::npos) continue;
    EXPECT_EQ(line.find("hardening-"), std::string::npos) << line;
  }
}

TEST_F(DebianPackage, LintianFindsNoError) {
  ASSERT_EQ(runIn(out_->path(), "command -v lintian >/dev/null").status, 0)
      << "lintian is needed (scripts/install-deps.sh test)";
  // lintian leaves caches in its temporary folder: this test's own, removed with it.
  const CommandOutcome lintian =
      runIn(out_->path(), "TMPDIR=. lintian --fail-on error " + package() + " 2>&1");
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
}

}  // namespace
}  // namespace kalbosh
