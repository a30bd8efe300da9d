// The install into a fresh prefix: the programs in bin find the installed pictures from their own
// path, wherever they are started, unless the current directory holds a title picture of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/elf_facts.h"
#include "tests/support/game_pictures.h"
#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tools/picture_file.h"
#include "tools/picture_render.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

// Writes the picture file, failing the test where it cannot.
void putPicture(const fs::path& path, const Picture& picture) {
  // ASSERT_TRUE leaves only this helper: after a failed write the calling test is marked failed
  // but still runs on.
  std::string error;
  ASSERT_TRUE(writePictureFile(path, picture, error)) << error;
}

using testing::CommandOutcome;
using testing::quoted;
using testing::readFile;
using testing::runIn;
using TempFolder = testing::TempDir;

// Binary mode keeps the bytes as given. The temporary stream closes at the end of the statement,
// so the file is complete before a program is started on it.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The expected side of the screen comparisons: the picture from the build folder, not the
// installed copy, turned into text by the project's own renderer.
std::string builtText(const char* name) {
  return pictureText(readPictureFile(fs::path(KALBOSH_PICTURE_DIR) / name));
}

// A title of a player's own: every cell an x.
Picture ownTitle() {
  Picture own;
  // Cells alternate between a character and its attribute, hence the step of two: cells[0] is the
  // first 'x' and cells[1] its attribute.
  for (std::size_t i = 0; i < own.cells.size(); i += 2) {
    own.cells[i] = 'x';
    own.cells[i + 1] = 0x1E;
  }
  return own;
}

// SetUp runs before each test, so each has a fresh install in `prefix` and cannot see what another
// changed. `elsewhere` lies outside the prefix and serves as the place to start from; it also
// takes the scripts, links and the runner's stderr file.
class Installed : public ::testing::Test {
 protected:
  TempFolder prefix, elsewhere;
  void SetUp() override {
    // Installs from one build write its one manifest: tests running side by side take turns.
    const fs::path build = KALBOSH_BUILD_DIR;
    // The lock file lies in the build folder because that is what the tests share; a lock in a
    // temporary folder would hold nobody back. flock hands on the exit status of the command it
    // runs, so the status checked below is the install's own.
    const CommandOutcome r =
        runIn(elsewhere.path(), "flock " + quoted(build / "install.lock") + " " + quoted(KALBOSH_CMAKE) +
                                    " --install " + quoted(build) + " --prefix " + quoted(prefix.path()) +
                                    " >/dev/null");
    ASSERT_EQ(r.status, 0);
  }
  fs::path bin(const char* name) const { return prefix.path() / "bin" / name; }
  // The title the installed runner shows when started in `from` with `args`; errors in `err`.
  std::string titleShown(const fs::path& from, const std::string& args = "", std::string* err = nullptr) {
    // `args` goes into the shell command as it is, so callers quote any path in it themselves. The
    // pipeline's status is that of its last command, the runner. Its errors go to a file in
    // `elsewhere` whatever `from` is, which keeps them out of the page.
    const CommandOutcome r = runIn(from, "printf 'idle\\nscreen\\n' | " + quoted(bin("kalbosh-headless")) +
                                             " " + args + " - 2>" + quoted(elsewhere / "stderr"));
    EXPECT_EQ(r.status, 0);
    if (err) *err = readFile(elsewhere / "stderr");
    // The page's rows stand between "screen" and the "running" that ends the script.
    const std::size_t at = r.out.find("screen\n"), end = r.out.rfind("running\n");
    // 7 is the length of "screen\n". With the output "screen\nAB\nrunning\n", `at` is 0 and `end`
    // is 10, so three characters from 7 on are returned: "AB\n". Without a "screen" line the whole
    // output comes back, so that the failed comparison shows it.
    return at == std::string::npos || end < at ? r.out : r.out.substr(at + 7, end - at - 7);
  }
};

TEST_F(Installed, PutsProgramsPicturesAndTheManualPageInPlace) {
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"}) {
    EXPECT_NE(fs::status(bin(program)).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
    // The literal is split because a hex escape takes in every hex digit after it: written as one,
    // the E would become part of the escape.
    EXPECT_EQ(readFile(bin(program)).substr(0, 4),
              "\x7f"
              "ELF")
        << program << " is the program, no launcher";
  }
  EXPECT_FALSE(fs::exists(prefix.path() / "libexec"));
  for (const char* name : testing::kGamePictures) {
    const fs::path installed = prefix.path() / "share" / "kalbosh" / name;
    // Checked first, and fatally, so that a picture that was not installed is reported by its name
    // rather than through the reading below.
    ASSERT_TRUE(fs::exists(installed)) << name;
    EXPECT_EQ(readPictureFile(installed).cells, readPictureFile(fs::path(KALBOSH_PICTURE_DIR) / name).cells)
        << name;
  }
  // A manual page for each program, of the project's version.
  for (const auto& [file, title] : {std::pair<const char*, const char*>{"kalbosh", "KALBOSH"},
                                    {"kalbosh-headless", "KALBOSH\\-HEADLESS"},
                                    {"kalbosh-picture", "KALBOSH\\-PICTURE"}}) {
    const CommandOutcome man = runIn(elsewhere.path(), "gzip -dc " + quoted(prefix.path() / "share/man/man6" /
                                                                            (std::string(file) + ".6.gz")));
    EXPECT_EQ(man.status, 0) << file;
    // Only the page's first line is compared, but in full, so a change of its year or section has
    // to be made here too. The doubled backslash in the titles stands for the single one of roff's
    // "\-".
    EXPECT_EQ(man.out.substr(0, man.out.find('\n')),
              ".TH " + std::string(title) + " 6 2026 \"Kalbosh " + KALBOSH_PROJECT_VERSION + "\" \"Games\"");
  }
}

TEST_F(Installed, TheProgramsAreHardenedAndLinkTheCppRuntimeShared) {
  std::set<std::string> fortified;
  std::vector<const char*> programs{"kalbosh", "kalbosh-headless", "kalbosh-picture"};
  if (KALBOSH_WINDOW_BUILT) programs.push_back("kalbosh-window");
  for (const char* program : programs) {
    const testing::ElfFacts elf = testing::readElfFacts(bin(program));
    ASSERT_TRUE(elf.read) << elf.report;
    EXPECT_TRUE(elf.positionIndependent) << program;
    EXPECT_TRUE(elf.relro) << program;
    EXPECT_TRUE(elf.bindNow) << program;
    EXPECT_TRUE(elf.imported.count("__stack_chk_fail")) << program << ": no stack protector";
    EXPECT_TRUE(testing::needsLibrary(elf, "libstdc++.so")) << program;
    if (KALBOSH_FORTIFIED) {
      // Compared with an empty set rather than tested for emptiness, so that a failure lists the
      // offending calls.
      EXPECT_EQ(testing::unfortifiedPrintfCalls(elf), std::set<std::string>{}) << program;
    }
    fortified.merge(testing::fortifiedCalls(elf));
  }
  // The programs print through the checking twins of the printf family.
  if (KALBOSH_FORTIFIED) {
    // Asked of all the programs together, since one alone may have no such call. Without it the
    // check in the loop could pass merely because no printf call was recognised at all.
    EXPECT_FALSE(fortified.empty());
  }
}

TEST_F(Installed, TheWindowGameComesWithItsEntryIconsMetainfoAndManualPageWhereItIsBuilt) {
  const fs::path share = prefix.path() / "share";
  const fs::path entry = share / "applications/org.example.Kalbosh.desktop";
  const fs::path metainfo = share / "metainfo/org.example.Kalbosh.metainfo.xml";
  if (!KALBOSH_WINDOW_BUILT) {
    // Nothing of it where it is not built: no entry that starts no program.
    for (const fs::path& absent : {bin("kalbosh-window"), entry, metainfo, share / "icons"})
      EXPECT_FALSE(fs::exists(absent)) << absent;
    return;
  }
  EXPECT_NE(fs::status(bin("kalbosh-window")).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(readFile(entry), readFile(fs::path(KALBOSH_SOURCE_DIR) / "desktop/org.example.Kalbosh.desktop"));
  EXPECT_EQ(readFile(metainfo),
            readFile(fs::path(KALBOSH_SOURCE_DIR) / "desktop/org.example.Kalbosh.metainfo.xml"));
  // The icon the entry names, in each hicolor size.
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string side = std::to_string(size) + "x" + std::to_string(size);
    const testing::DecodedPng icon =
        testing::decodePng(share / "icons/hicolor" / side / "apps/org.example.Kalbosh.png");
    ASSERT_EQ(icon.error, "") << side;
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
  }
  const CommandOutcome man =
      runIn(elsewhere.path(), "gzip -dc " + quoted(share / "man/man6/kalbosh-window.6.gz"));
  EXPECT_EQ(man.status, 0);
  // rfind with position 0 can match only at the very start, so this asks whether the page begins
  // with that title.
  EXPECT_EQ(man.out.rfind(".TH KALBOSH\\-WINDOW 6 ", 0), 0u) << man.out.substr(0, 80);
  EXPECT_NE(
      man.out.substr(0, man.out.find('\n')).find(std::string("\"Kalbosh ") + KALBOSH_PROJECT_VERSION + "\""),
      std::string::npos)
      << man.out.substr(0, 80);
  // The installed entry is valid where it stands too, and the metainfo finds the entry it names.
  const CommandOutcome valid = runIn(elsewhere.path(), "desktop-file-validate " + quoted(entry) + " 2>&1");
  EXPECT_EQ(valid.status, 0) << valid.out;
  const CommandOutcome tree = runIn(
      elsewhere.path(), "appstreamcli validate-tree --no-net --no-color " + quoted(prefix.path()) + " 2>&1");
  EXPECT_EQ(tree.status, 0) << tree.out;
  // Warnings and errors are looked for in the report as well, so an exit status of 0 is not
  // enough. Colour is switched off above to keep escape codes out of the searched text.
  EXPECT_EQ(tree.out.find("W: "), std::string::npos) << tree.out;
  EXPECT_EQ(tree.out.find("E: "), std::string::npos) << tree.out;
}

TEST_F(Installed, TheRunnerShowsTheInstalledTitleFromAnywhere) {
  writeFile(elsewhere / "look.script", "idle\nscreen\n");
  const CommandOutcome r = runIn(elsewhere.path(), quoted(bin("kalbosh-headless")) + " look.script");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("screen\n" + builtText("KALBOSH.QZ1")), std::string::npos) << r.out;
}

TEST_F(Installed, TheGameNamesTheInstalledPictureFolder) {
  const CommandOutcome r = runIn(elsewhere.path(), quoted(bin("kalbosh")) + " --help");
  ASSERT_EQ(r.status, 0);
  // The path is made canonical because the expected text is the folder with links resolved, and
  // the temporary folder may itself be reached through one.
  EXPECT_NE(
      r.out.find("Picture folder: " + fs::canonical(prefix.path() / "share" / "kalbosh").string() + "\n"),
      std::string::npos)
      << r.out;
}

TEST_F(Installed, APlayersOwnTitleWinsInAnyLetterCase) {
  for (const char* name : {"KALBOSH.QZ1", "kalbosh.qz1", "Kalbosh.Qz1"}) {
    putPicture(elsewhere / name, ownTitle());
    EXPECT_EQ(titleShown(elsewhere.path()), pictureText(ownTitle())) << name;
    // Removed before the next round, so that each spelling is tried alone and an earlier one
    // cannot answer for it.
    fs::remove(elsewhere / name);
  }
}

TEST_F(Installed, OtherPicturesOrAFolderOfTheTitleNameDoNotCount) {
  putPicture(elsewhere / "kalbosh.QZ2", ownTitle());
  putPicture(elsewhere / "KALBOSH.QZ1.txt", ownTitle());
  fs::create_directory(elsewhere / "sub");
  fs::create_directory(elsewhere / "sub" / "KALBOSH.QZ1");
  EXPECT_EQ(titleShown(elsewhere.path()), builtText("KALBOSH.QZ1"));
  // Started inside `sub`, where the title's name belongs to a folder: only a file of that name may
  // displace the installed title.
  EXPECT_EQ(titleShown(elsewhere / "sub"), builtText("KALBOSH.QZ1"));
}

TEST_F(Installed, WorksThroughALinkOnThePath) {
  fs::create_directory(elsewhere / "links");
  fs::create_symlink(bin("kalbosh-headless"), elsewhere / "links" / "kalbosh-headless");
  // Started by its bare name through PATH, the program gets no folder from its command line, and
  // there is no share folder beside the link. It has to follow the link to its real place in the
  // prefix to find the pictures.
  const CommandOutcome r =
      runIn(elsewhere.path(),
            "printf 'idle\\nscreen\\n' | PATH=" + quoted(elsewhere / "links") + ":$PATH kalbosh-headless -");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("screen\n" + builtText("KALBOSH.QZ1")), std::string::npos) << r.out;
}

TEST_F(Installed, PicturesOptionReadsThatFolderOnly) {
  TempFolder own, empty;
  putPicture(own / "kalbosh.qz1", ownTitle());
  EXPECT_EQ(titleShown(elsewhere.path(), "--pictures " + quoted(own.path())), pictureText(ownTitle()));
  // Not the current directory's title, nor the installed one.
  putPicture(elsewhere / "KALBOSH.QZ1", ownTitle());
  std::string err;
  const std::string shown = titleShown(elsewhere.path(), "--pictures " + quoted(empty.path()), &err);
  // 13 is the length of the message. titleShown also expects status 0, so a missing title is shown
  // on the screen and told on stderr but does not make the runner fail.
  EXPECT_EQ(shown.substr(0, 13), "Missing file!");
  EXPECT_EQ(err, "kalbosh-headless: KALBOSH.QZ1 not found in " + empty.path().string() + "\n");
}

TEST_F(Installed, ThePictureToolReadsTheInstalledPictures) {
  const CommandOutcome r =
      runIn(elsewhere.path(), quoted(bin("kalbosh-picture")) + " text " +
                                  quoted(prefix.path() / "share" / "kalbosh" / "win1.bsv"));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, builtText("win1.bsv"));
}

}  // namespace
}  // namespace kalbosh
