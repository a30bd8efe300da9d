// The Debian packages that cpack makes from the build: kalbosh, the terminal game, and, where the
// window program is built, kalbosh-window; their files, relations, documents and hardening,
// their install into a fresh dpkg root, and lintian's verdict on them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The suite runs cpack once and its tests share the result through the static members, which they
// only read. SetUp still checks that result before each test, so a failed cpack run stops every
// test before its body and shows the log, instead of surfacing later as puzzling missing files.
class DebianPackage : public ::testing::Test {
 protected:
  // The packages for all the tests here, made in a folder of their own.
  static void SetUpTestSuite() {
    out_ = std::make_unique<testing::TempDir>();
    const fs::path build = KALBOSH_BUILD_DIR;
    // The lock on the build folder's install.lock keeps cpack from running beside another command
    // that takes the same lock. cpack's own output goes to cpack.log, so made_.out holds nothing
    // but the listing from ls, and the && makes a failed cpack leave its status in made_.status.
    made_ = runIn(out_->path(), "flock " + quoted(build / "install.lock") + " " + quoted(KALBOSH_CPACK) +
                                    " -G DEB --config " + quoted(build / "CPackConfig.cmake") + " -B " +
                                    quoted(out_->path()) + " >cpack.log 2>&1 && ls *.deb");
    const std::string arch = runIn(out_->path(), "dpkg --print-architecture").out;
    // dpkg ends the architecture with a newline, which must not get into a file name: with version
    // 1.0.0, "amd64\n" becomes "1.0.0_amd64.deb".
    fileTail_ = std::string(KALBOSH_PROJECT_VERSION) + "_" + arch.substr(0, arch.find('\n')) + ".deb";
  }
  // Destroys the folder when the suite ends rather than when the program's statics are torn down;
  // paths from package() are of no use after this.
  static void TearDownTestSuite() { out_.reset(); }
  void SetUp() override {
    // Assertions that fail fatally here make GoogleTest skip the test's body.
    ASSERT_EQ(made_.status, 0) << testing::readFile(*out_ / "cpack.log");
    const std::string expected = "kalbosh_" + fileTail() + "\n";
    const std::string window = KALBOSH_WINDOW_BUILT ? "kalbosh-window_" + fileTail() + "\n" : "";
    // The whole listing is compared, so an unexpected extra package fails too. The window package
    // comes first because '-' (0x2D) sorts before '_' (0x5F) in byte order.
    ASSERT_EQ(made_.out, window + expected) << "the packages made";
  }
  // The version and architecture in the packages' file names.
  static std::string fileTail() { return fileTail_; }
  // The path comes back already quoted for the shell: callers splice it into a command as it is
  // and must not quote it again or use it as a file path.
  static std::string package() { return quoted(*out_ / ("kalbosh_" + fileTail())); }
  static std::string windowPackage() { return quoted(*out_ / ("kalbosh-window_" + fileTail())); }
  // Gives the output and drops the exit status, so a caller judges by the text alone. Tests that
  // need the status call runIn themselves.
  static std::string run(const std::string& command) { return runIn(out_->path(), command).out; }

  static std::unique_ptr<testing::TempDir> out_;
  static CommandOutcome made_;
  static std::string fileTail_;
};

std::unique_ptr<testing::TempDir> DebianPackage::out_;
CommandOutcome DebianPackage::made_;
std::string DebianPackage::fileTail_;

// The hardening of a program as Debian builds it, stripped, with the C++ runtime shared.
void expectHardenedAsDebianBuildsIt(const fs::path& program) {
  const testing::ElfFacts elf = testing::readElfFacts(program);
  // A fatal failure leaves only this function; the calling test goes on to its next program.
  ASSERT_TRUE(elf.read) << elf.report;
  const std::string name = program.filename().string();
  EXPECT_TRUE(elf.positionIndependent) << name;
  EXPECT_TRUE(elf.relro) << name;
  EXPECT_TRUE(elf.bindNow) << name;
  // A program imports this symbol only if at least one of its functions was compiled with a stack
  // guard, so the import is the evidence of the protector.
  EXPECT_TRUE(elf.imported.count("__stack_chk_fail")) << name << ": no stack protector";
  // A runtime linked statically would leave no such entry among the needed libraries.
  EXPECT_TRUE(testing::needsLibrary(elf, "libstdc++.so")) << name;
  EXPECT_FALSE(elf.symbolTable) << name << " is not stripped";
  EXPECT_FALSE(elf.debugInfo) << name << " carries its debugging information";
  if (KALBOSH_FORTIFIED) {
    // Comparing with an empty set, rather than asking whether the set is empty, makes a failure
    // print the names of the calls.
    EXPECT_EQ(testing::unfortifiedPrintfCalls(elf), std::set<std::string>{}) << name;
  }
}

// Lintian's tags about missing hardening, down to the informational ones; a build without
// FORTIFY (the sanitizers') is not asked for it.
void expectNoHardeningTags(const std::string& lintianOutput) {
  std::istringstream lines(lintianOutput);
  for (std::string line; std::getline(lines, line);) {
    // Only this one tag is excused, and only in a build without FORTIFY; another, such as
    // hardening-no-relro, fails in either kind of build. Empty output passes, so the caller has to
    // make sure first that lintian can run.
    if (!KALBOSH_FORTIFIED && line.find("hardening-no-fortify-functions") != std::string::npos) continue;
    EXPECT_EQ(line.find("hardening-"), std::string::npos) << line;
  }
}

// The names a Depends field asks for, alternatives included: "libc6 (>= 2.34), a | b" gives
// libc6, a and b.
std::vector<std::string> dependedOn(const std::string& depends) {
  std::vector<std::string> names;
  std::string name;
  // True until the current entry's name has ended. What follows the name, such as a version in
  // brackets, is then skipped up to the next comma or bar.
  bool inName = true;
  // The added comma closes the last entry, which has no separator after it in the field.
  for (char c : depends + ",") {
    if (c == ',' || c == '|') {
      // An empty entry adds nothing, so an empty field gives an empty list.
      if (!name.empty()) names.push_back(name);
      name.clear();
      inName = true;
    } else if (c == ' ' || c == '(') {
      // A space ends a name only once the name has begun. In "libc6 (>= 2.34), a" the space after
      // libc6 switches inName off, so ">= 2.34)" is dropped, while the space before a finds name
      // empty and changes nothing.
      if (!name.empty()) inName = false;
    } else if (inName) {
      name += c;
    }
  }
  return names;
}

TEST_F(DebianPackage, HoldsTheProgramsWhereDebianPutsGamesThePicturesAndTheManualPages) {
  // From the tar-like listing awk keeps the first field, the permissions, and the sixth, the path,
  // giving lines such as "-rwxr-xr-x ./usr/games/kalbosh".
  const std::string files = run("dpkg-deb -c " + package() + " | awk '{print $1, $6}'");
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"}) {
    // The newline in the searched text ends the path; without it kalbosh would also be found in
    // the line of kalbosh-headless.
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
  // rfind with position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(
      copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
  EXPECT_NE(copyright.find("Copyright: 2015-2016 VileR\nLicense: CC-BY-SA-4.0\n"), std::string::npos);
  EXPECT_NE(copyright.find("\nLicense: CC-BY-SA-4.0\n Attribution-ShareAlike 4.0 International"),
            std::string::npos);
  const std::string changelog = run("dpkg-deb --fsys-tarfile " + package() +
                                    " | tar -xOf - ./usr/share/doc/kalbosh/changelog.gz | gzip -dc");
  // A Debian changelog has its newest entry on top, so the first line must carry the version being
  // built.
  EXPECT_EQ(changelog.rfind(std::string("kalbosh (") + KALBOSH_PROJECT_VERSION + ") ", 0), 0u) << changelog;
  // The line that closes an entry puts two spaces between the maintainer and the date, hence the
  // two at the end here.
  EXPECT_NE(changelog.find(std::string(" -- ") + KALBOSH_PACKAGE_MAINTAINER + "  "), std::string::npos)
      << changelog;
}

TEST_F(DebianPackage, DependsOnWhatTheProgramsLinkAndRecommendsTheSoundLibrary) {
  // Depends from the libraries the programs link; the sound library, opened at run time, only
  // recommended under either of its names.
  const std::string depends = run("dpkg-deb -f " + package() + " Depends");
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << depends;
  // The stem covers both names of the library, libasound2 and libasound2t64.
  EXPECT_EQ(depends.find("libasound"), std::string::npos) << depends;
  // Asked for a single field, dpkg-deb prints its value alone and a newline, which allows an exact
  // comparison here and below.
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Recommends"), "libasound2 | libasound2t64\n");
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Version"), std::string(KALBOSH_PROJECT_VERSION) + "\n");
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Maintainer"), std::string(KALBOSH_PACKAGE_MAINTAINER) + "\n");
  EXPECT_EQ(run("dpkg-deb -f " + package() + " Section"), "games\n");
}

TEST_F(DebianPackage, TheRunnerFromUsrGamesFindsThePicturesOfThePackage) {
  // The program runs from a second, empty folder, so it cannot come upon the pictures through its
  // working directory.
  testing::TempDir root, elsewhere;
  // Unpacking with -x only lays out the files: no dependency is checked and no dpkg database is
  // touched.
  ASSERT_EQ(runIn(root.path(), "dpkg-deb -x " + package() + " .").status, 0);
  const CommandOutcome title = runIn(
      elsewhere.path(), "printf 'idle\\nscreen\\n' | " + quoted(root / "usr/games/kalbosh-headless") + " -");
  EXPECT_EQ(title.status, 0);
  EXPECT_NE(title.out.find("the five-letter word game"), std::string::npos) << title.out;
}

TEST_F(DebianPackage, TheProgramsAreHardenedStrippedAndLinkTheCppRuntimeShared) {
  testing::TempDir root;
  ASSERT_EQ(runIn(root.path(), "dpkg-deb -x " + package() + " .").status, 0);
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"})
    expectHardenedAsDebianBuildsIt(root / "usr/games" / program);
  if (KALBOSH_WINDOW_BUILT) {
    // Unpacked over the same root, beside the terminal programs.
    ASSERT_EQ(runIn(root.path(), "dpkg-deb -x " + windowPackage() + " .").status, 0);
    expectHardenedAsDebianBuildsIt(root / "usr/games/kalbosh-window");
  }
}

TEST_F(DebianPackage, TheWindowPackageHoldsTheProgramItsPlaceOnTheDesktopAndItsManualPage) {
  if (!KALBOSH_WINDOW_BUILT) GTEST_SKIP() << "a build without the window program (no SDL)";
  const std::string files = run("dpkg-deb -c " + windowPackage() + " | awk '{print $1, $6}'");
  // The loop variable is a std::string because the list holds plain character pointers, to which
  // the newline below could not be added.
  for (const std::string file :
       {"-rwxr-xr-x ./usr/games/kalbosh-window", "-rw-r--r-- ./usr/share/man/man6/kalbosh-window.6.gz",
        "-rw-r--r-- ./usr/share/applications/org.example.Kalbosh.desktop",
        "-rw-r--r-- ./usr/share/metainfo/org.example.Kalbosh.metainfo.xml",
        "-rw-r--r-- ./usr/share/doc/kalbosh-window/copyright",
        "-rw-r--r-- ./usr/share/doc/kalbosh-window/changelog.gz"})
    EXPECT_NE(files.find(file + "\n"), std::string::npos) << file << " in\n" << files;
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string icon = "-rw-r--r-- ./usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                             std::to_string(size) + "/apps/org.example.Kalbosh.png\n";
    EXPECT_NE(files.find(icon), std::string::npos) << icon << " in\n" << files;
  }
  // The terminal programs and their pictures are the main package's alone.
  EXPECT_EQ(files.find("./usr/share/kalbosh/"), std::string::npos) << files;
  // The newline matters: without it the search would match this package's own
  // ./usr/games/kalbosh-window.
  EXPECT_EQ(files.find("./usr/games/kalbosh\n"), std::string::npos) << files;
  EXPECT_EQ(run("dpkg-deb -f " + windowPackage() + " Version"), std::string(KALBOSH_PROJECT_VERSION) + "\n");
  EXPECT_EQ(run("dpkg-deb -f " + windowPackage() + " Section"), "games\n");
}

TEST_F(DebianPackage, OnlyTheWindowPackageDependsOnSdl) {
  const std::string depends = run("dpkg-deb -f " + package() + " Depends");
  EXPECT_EQ(depends.find("sdl"), std::string::npos) << depends;
  // Returns instead of skipping, since the check on the terminal package has already been made and
  // should count.
  if (!KALBOSH_WINDOW_BUILT) return;
  // As dpkg-shlibdeps computes it from what the program links.
  const std::string window = run("dpkg-deb -f " + windowPackage() + " Depends");
  EXPECT_NE(window.find("libsdl2-2.0-0"), std::string::npos) << window;
  EXPECT_NE(window.find("libc6"), std::string::npos) << window;
}

TEST_F(DebianPackage, EachInstallsIntoAFreshDpkgRootTheTerminalGameWithoutSdl) {
  // A root whose dpkg knows as installed only the libraries the terminal game depends on.
  testing::TempDir root;
  // dpkg expects these folders of its database to exist under the root; the status file beside
  // them is written by known below.
  fs::create_directories(root / "var/lib/dpkg/info");
  fs::create_directories(root / "var/lib/dpkg/updates");
  // Adds to the root's status file the entries of a package's dependencies, so it must run before
  // install. The present status is read first and kept, because by the second call dpkg has
  // recorded the terminal game in it.
  const auto known = [&](const std::string& debPackage) {
    std::string status = testing::readFile(root / "var/lib/dpkg/status");
    for (const std::string& name : dependedOn(run("dpkg-deb -f " + debPackage + " Depends"))) {
      // Without --root this asks the machine's own database. An alternative that the machine does
      // not know gives a failing status and is left out. Only the entry is copied, not the
      // library's files, so the programs started from this root use the machine's libraries.
      const CommandOutcome entry = runIn(root.path(), "dpkg-query -s " + name + " 2>/dev/null");
      // The extra newline leaves the blank line that separates entries in a status file.
      if (entry.status == 0) status += entry.out + "\n";
    }
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // dpkg reads it.
    std::ofstream(root / "var/lib/dpkg/status") << status;
  };
  // The options let an ordinary user install into the root without writing to the system's log.
  // Errors are folded into the output, where the test below looks for the name of the missing
  // library.
  const auto install = [&](const std::string& debPackage) {
    return runIn(root.path(), "dpkg --root=" + quoted(root.path()) + " --force-not-root --log=/dev/null -i " +
                                  debPackage + " 2>&1");
  };
  known(package());
  const CommandOutcome terminal = install(package());
  ASSERT_EQ(terminal.status, 0) << terminal.out;
  testing::TempDir elsewhere;
  const CommandOutcome title = runIn(
      elsewhere.path(), "printf 'idle\\nscreen\\n' | " + quoted(root / "usr/games/kalbosh-headless") + " -");
  EXPECT_NE(title.out.find("the five-letter word game"), std::string::npos) << title.out;
  if (!KALBOSH_WINDOW_BUILT) return;

  // The window game asks for SDL, which this root does not have yet; with it, it installs.
  const CommandOutcome withoutSdl = install(windowPackage());
  EXPECT_NE(withoutSdl.status, 0) << withoutSdl.out;
  EXPECT_NE(withoutSdl.out.find("libsdl2"), std::string::npos) << withoutSdl.out;
  // The second call finds SDL among the window package's dependencies and adds its entry, which is
  // all that changes between the two installs.
  known(windowPackage());
  const CommandOutcome window = install(windowPackage());
  ASSERT_EQ(window.status, 0) << window.out;
  EXPECT_TRUE(fs::exists(root / "usr/games/kalbosh-window"));
  EXPECT_TRUE(fs::exists(root / "usr/share/applications/org.example.Kalbosh.desktop"));
  const CommandOutcome version =
      runIn(elsewhere.path(), quoted(root / "usr/games/kalbosh-window") + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find(KALBOSH_PROJECT_VERSION), std::string::npos) << version.out;
}

TEST_F(DebianPackage, LintianPedanticNamesNoMissingHardening) {
  // Without this check a machine lacking lintian would pass, since its output would then hold no
  // hardening tag.
  ASSERT_EQ(runIn(out_->path(), "command -v lintian >/dev/null").status, 0)
      << "lintian is needed (scripts/install-deps.sh test)";
  // lintian leaves caches in its temporary folder: this test's own, removed with it.
  expectNoHardeningTags(run("TMPDIR=. lintian --pedantic --display-info " + package() + " 2>&1"));
  if (KALBOSH_WINDOW_BUILT)
    expectNoHardeningTags(run("TMPDIR=. lintian --pedantic --display-info " + windowPackage() + " 2>&1"));
}

TEST_F(DebianPackage, LintianFindsNoError) {
  ASSERT_EQ(runIn(out_->path(), "command -v lintian >/dev/null").status, 0)
      << "lintian is needed (scripts/install-deps.sh test)";
  // lintian leaves caches in its temporary folder: this test's own, removed with it.
  const std::string packages = package() + (KALBOSH_WINDOW_BUILT ? " " + windowPackage() : "");
  // With --fail-on error, lintian's status reports errors but not warnings, so warnings pass. The
  // text is searched as well for the "E: " that starts an error's line.
  const CommandOutcome lintian =
      runIn(out_->path(), "TMPDIR=. lintian --fail-on error " + packages + " 2>&1");
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
}

}  // namespace
}  // namespace kalbosh
