// The installed commands: they find the programs and pictures beside them, and the game starts in
// the picture folder unless the current directory holds a title picture of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/game_pictures.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tools/picture_file.h"
#include "tools/picture_render.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

using testing::CommandOutcome;
using testing::quoted;
using testing::runIn;
using TempFolder = testing::TempDir;

// The stream is a temporary that closes at the end of its statement, so the text is written out
// before the mode changes and before anything runs the file. The permissions are added to those
// the file already has.
void writeFile(const fs::path& p, const std::string& text, bool executable = false) {
  std::ofstream(p, std::ios::binary) << text;
  if (executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

// A prefix laid out as the install lays it, with a stand-in program that tells where it runs.
class Launcher : public ::testing::Test {
 protected:
  TempFolder prefix, elsewhere;
  // Built from prefix, which must therefore be declared before it: members are initialised in the
  // order of their declaration.
  fs::path pictures = prefix.path() / "share" / "kalbosh";

  void SetUp() override {
    fs::create_directories(prefix.path() / "bin");
    fs::create_directories(prefix.path() / "libexec" / "kalbosh");
    fs::create_directories(pictures);
    fs::copy_file(fs::path(KALBOSH_LAUNCHER_DIR) / "kalbosh", prefix.path() / "bin" / "kalbosh");
    // The first line printed is the working directory with links resolved. After it comes one
    // bracketed line an argument, so an argument split at a space would show as two lines.
    writeFile(prefix.path() / "libexec" / "kalbosh" / "kalbosh",
              "#!/bin/sh\npwd -P\nfor a in \"$@\"; do echo \"[$a]\"; done\n", true);
  }
  // The arguments go to the shell as they are, so a test quotes them itself where it needs to.
  CommandOutcome game(const fs::path& from, const std::string& args = "") {
    return runIn(from, quoted(prefix.path() / "bin" / "kalbosh") + " " + args);
  }
};

TEST_F(Launcher, EntersThePictureFolder) {
  const CommandOutcome r = game(elsewhere.path(), "--version 'two words'");
  EXPECT_EQ(r.status, 0);
  // The quoted argument comes through as the single line "[two words]", which shows that the
  // launcher keeps the argument boundaries.
  EXPECT_EQ(r.out, fs::canonical(pictures).string() + "\n[--version]\n[two words]\n");
}

// The file holds plain text and no picture, so the launcher has to decide by the name alone. Each
// spelling is removed before the next is tried.
TEST_F(Launcher, StaysWhereTheTitlePictureIs) {
  for (const char* name : {"KALBOSH.QZ1", "kalbosh.qz1", "Kalbosh.Qz1"}) {
    writeFile(elsewhere.path() / name, "a player's own title");
    EXPECT_EQ(game(elsewhere.path()).out, fs::canonical(elsewhere.path()).string() + "\n") << name;
    fs::remove(elsewhere.path() / name);
  }
}

// Wrong extension, extra extension, and a folder in place of a file: in each case the game must
// start in the picture folder as if nothing were there.
TEST_F(Launcher, OtherPicturesOrAFolderOfTheTitleNameDoNotCount) {
  writeFile(elsewhere.path() / "kalbosh.QZ2", "not the title");
  writeFile(elsewhere.path() / "KALBOSH.QZ1.txt", "not the title either");
  fs::create_directory(elsewhere.path() / "sub");
  fs::create_directory(elsewhere.path() / "sub" / "KALBOSH.QZ1");
  EXPECT_EQ(game(elsewhere.path()).out, fs::canonical(pictures).string() + "\n");
  EXPECT_EQ(game(elsewhere.path() / "sub").out, fs::canonical(pictures).string() + "\n");
}

TEST_F(Launcher, WorksThroughALinkOnThePath) {
  // The folder of the link has neither libexec nor share beside it, so the launcher must follow
  // the link to find the program and the pictures.
  fs::create_symlink(prefix.path() / "bin" / "kalbosh", elsewhere.path() / "kalbosh");
  const CommandOutcome r = runIn(elsewhere.path(), "PATH=" + quoted(elsewhere.path()) + ":$PATH kalbosh");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, fs::canonical(pictures).string() + "\n");
}

// The real install into a fresh prefix, run through the headless runner.
class Installed : public ::testing::Test {
 protected:
  TempFolder prefix, elsewhere;
  // Unlike the fixture above, this one runs cmake's own install step, so the layout checked is the
  // one the build produces.
  void SetUp() override {
    // Installs from one build write its one manifest: tests running side by side take turns.
    const fs::path build = KALBOSH_BUILD_DIR;
    const CommandOutcome r =
        runIn(elsewhere.path(), "flock " + quoted(build / "install.lock") + " " + quoted(KALBOSH_CMAKE) +
                                    " --install " + quoted(build) + " --prefix " + quoted(prefix.path()) +
                                    " >/dev/null");
    ASSERT_EQ(r.status, 0);
  }
  fs::path bin(const char* name) const { return prefix.path() / "bin" / name; }
};

// Each command exists twice under one name: the program in libexec and the file in bin that users
// start. Only the one in bin is checked for the right to execute.
TEST_F(Installed, PutsProgramsPicturesAndLaunchersInPlace) {
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"}) {
    EXPECT_TRUE(fs::exists(prefix.path() / "libexec" / "kalbosh" / program)) << program;
    EXPECT_NE(fs::status(bin(program)).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
  }
  for (const char* name : testing::kGamePictures) {
    const fs::path installed = prefix.path() / "share" / "kalbosh" / name;
    ASSERT_TRUE(fs::exists(installed)) << name;
    EXPECT_EQ(readPictureFile(installed).cells, readPictureFile(fs::path(KALBOSH_PICTURE_DIR) / name).cells)
        << name;
  }
}

TEST_F(Installed, TheRunnerShowsTheInstalledTitleFromAnywhere) {
  writeFile(elsewhere.path() / "look.script", "idle\nscreen\n");
  // Started outside the prefix with a script named relative to the current directory, where no
  // picture lies.
  const CommandOutcome r = runIn(elsewhere.path(), quoted(bin("kalbosh-headless")) + " look.script");
  ASSERT_EQ(r.status, 0);
  const std::string title = pictureText(readPictureFile(fs::path(KALBOSH_PICTURE_DIR) / "KALBOSH.QZ1"));
  EXPECT_NE(r.out.find("screen\n" + title), std::string::npos) << r.out;
}

TEST_F(Installed, APlayersOwnTitleWins) {
  Picture own;
  // Every cell becomes a yellow x on blue: the even bytes hold the characters, the odd ones the
  // colours (0x1E: background 1, foreground 14).
  for (std::size_t i = 0; i < own.cells.size(); i += 2) {
    own.cells[i] = 'x';
    own.cells[i + 1] = 0x1E;
  }
  writePictureFile(elsewhere.path() / "kalbosh.qz1", own);
  const CommandOutcome r =
      runIn(elsewhere.path(), "printf 'idle\\nscreen\\n' | " + quoted(bin("kalbosh-headless")) + " -");
  ASSERT_EQ(r.status, 0);
  // The page is looked for right behind the "screen" line, so the same text elsewhere in the
  // output would not count.
  EXPECT_NE(r.out.find("screen\n" + pictureText(own)), std::string::npos) << r.out;
}

TEST_F(Installed, ThePictureToolReadsTheInstalledPictures) {
  const CommandOutcome r =
      runIn(elsewhere.path(), quoted(bin("kalbosh-picture")) + " text " +
                                  quoted(prefix.path() / "share" / "kalbosh" / "win1.bsv"));
  ASSERT_EQ(r.status, 0);
  // The output must equal the rendered text of the build's own picture exactly, with nothing
  // before or after it.
  EXPECT_EQ(r.out, pictureText(readPictureFile(fs::path(KALBOSH_PICTURE_DIR) / "win1.bsv")));
}

}  // namespace
}  // namespace kalbosh
