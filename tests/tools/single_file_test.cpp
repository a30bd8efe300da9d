// The archive for any Linux (cpack -G TGZ), and its kalbosh copied alone into an empty folder:
// started from another empty folder it shows the title from the pictures built into it, a
// folder of pictures still wins, and it needs no C++ runtime of the system's.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/elf_facts.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "tools/picture_file.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CommandOutcome;
using testing::quoted;
using testing::readFile;
using testing::runIn;

// The archive is made once for the whole suite and shared through the static members, while each
// test gets its own dir for the tmux socket and result files and its own empty folder to start in.
class SingleFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = std::make_unique<testing::TempDir>();
    const fs::path build = KALBOSH_BUILD_DIR;
    // flock holds the build folder's install.lock while cpack runs, so other holders of that lock
    // wait their turn. The commands are chained with &&, so status is 0 only if packing worked and
    // ls found an archive, and the output is then just the archive's name.
    made_ = runIn(out_->path(), "flock " + quoted(build / "install.lock") + " " + quoted(KALBOSH_CPACK) +
                                    " -G TGZ --config " + quoted(build / "CPackConfig.cmake") + " -B " +
                                    quoted(out_->path()) + " >cpack.log 2>&1 && ls *.tar.gz");
    // Only the program (and, in a folder of its own, the runner), each alone.
    fs::create_directory(*out_ / "alone");
    fs::create_directory(*out_ / "runner");
    if (made_.status == 0) {
      // --strip-components=2 drops the top folder and bin, leaving alone/kalbosh. The result of
      // tar is not looked at here; SetUp() finds out whether the program arrived.
      runIn(out_->path(),
            "tar -xzf " + archive() + " -C alone --strip-components=2 --wildcards '*/bin/kalbosh'");
      runIn(out_->path(),
            "tar -xzf " + archive() + " -C runner --strip-components=2 --wildcards '*/bin/kalbosh-headless'");
    }
  }
  static void TearDownTestSuite() { out_.reset(); }
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so a failed packing is reported with
    // cpack's log instead of as a missing program.
    ASSERT_EQ(made_.status, 0) << readFile(*out_ / "cpack.log");
    ASSERT_TRUE(fs::exists(program())) << "no kalbosh in " << made_.out;
  }
  // The tmux server is detached and its pane sleeps on after the program ends, so it has to be
  // stopped explicitly. In tests that never started one the command merely fails, and its status
  // is ignored.
  void TearDown() override { tmux("kill-server"); }
  // Meaningful only after a successful packing: it takes the first line of the ls output as the
  // file name.
  static std::string archive() { return quoted(*out_ / made_.out.substr(0, made_.out.find('\n'))); }
  static fs::path program() { return *out_ / "alone" / "kalbosh"; }

  CommandOutcome tmux(const std::string& args) {
    // A socket of its own and an empty configuration keep the test apart from a tmux the user is
    // running and from the user's settings.
    return runIn(dir.path(), "TERM=xterm-256color tmux -S " + quoted(dir / "socket") + " -f /dev/null " +
                                 args + " 2>/dev/null");
  }
  // Starts the lone program in a tmux pane, in `from`.
  void start(const fs::path& from) {
    // The exit status is written to a temporary name and then renamed, so whoever waits for the
    // status file never finds it still empty. The final sleep keeps the pane alive after the
    // program ends, so the screen can still be captured for a failure message.
    const std::string command = "cd " + quoted(from) + " && " + quoted(program()) + " 2>" +
                                quoted(dir / "stderr") + "; echo $? >" + quoted(dir / "status.tmp") +
                                " && mv " + quoted(dir / "status.tmp") + " " + quoted(dir / "status") +
                                "; sleep 60";
    ASSERT_EQ(tmux("new-session -d -x 100 -y 30 " + quoted(fs::path(command))).status, 0);
  }
  bool shows(const std::string& text) {
    // Polls for up to 20 seconds, since the program draws at its own pace. The text must lie
    // within one line of the captured pane.
    return testing::waitFor([&] { return tmux("capture-pane -p").out.find(text) != std::string::npos; }, 20s);
  }
  void endWithEsc() {
    tmux("send-keys Escape");
    // The status file appears only once the program has exited, so its stderr file is complete
    // when it is compared below.
    ASSERT_TRUE(testing::waitFor([&] { return fs::exists(dir / "status"); }, 20s))
        << tmux("capture-pane -p").out;
    EXPECT_EQ(readFile(dir / "status"), "0\n");
    EXPECT_EQ(readFile(dir / "stderr"), "");
  }

  static std::unique_ptr<testing::TempDir> out_;
  static CommandOutcome made_;
  testing::TempDir dir, empty;
};

std::unique_ptr<testing::TempDir> SingleFile::out_;
CommandOutcome SingleFile::made_;

TEST_F(SingleFile, TheArchiveHoldsTheProgramsPicturesAndManualPages) {
  const std::string files = runIn(out_->path(), "tar -tzf " + archive()).out;
  // tar lists one path per line, and the newline in each pattern marks the end of a path; without
  // it "/bin/kalbosh" would also match "/bin/kalbosh-headless".
  for (const char* file : {"/bin/kalbosh\n", "/bin/kalbosh-headless\n", "/bin/kalbosh-picture\n",
                           "/share/kalbosh/KALBOSH.QZ1\n", "/share/man/man6/kalbosh.6.gz\n"})
    EXPECT_NE(files.find(file), std::string::npos) << file << " in\n" << files;
}

TEST_F(SingleFile, AloneInAFolderItShowsTheTitleFromAnotherEmptyOne) {
  start(empty.path());
  ASSERT_TRUE(shows("the five-letter word game")) << tmux("capture-pane -p").out;
  endWithEsc();
}

TEST_F(SingleFile, AFolderOfPicturesStillWinsOverTheBuiltInOnes) {
  Picture own;
  for (std::size_t i = 0; i < own.cells.size(); i += 2) {
    own.cells[i] = 'x';
    own.cells[i + 1] = 0x1E;
  }
  std::string error;
  // The name is in lower case while the archive spells it KALBOSH.QZ1, so the program has to find
  // this spelling too.
  ASSERT_TRUE(writePictureFile(empty / "kalbosh.qz1", own, error)) << error;
  start(empty.path());
  ASSERT_TRUE(shows(std::string(80, 'x'))) << tmux("capture-pane -p").out;
  endWithEsc();
}

TEST_F(SingleFile, TheRunnerAloneShowsTheBuiltTitle) {
  // The doubled backslashes leave \n for the shell's printf, which sends the runner two lines,
  // idle and screen.
  const std::string script = "printf 'idle\\nscreen\\n' | ";
  const CommandOutcome alone = runIn(
      empty.path(), script + quoted(*out_ / "runner" / "kalbosh-headless") + " - 2>" + quoted(dir / "err"));
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(readFile(dir / "err"), "");
  const CommandOutcome built = runIn(empty.path(), script + quoted(KALBOSH_HEADLESS_BIN) + " --pictures " +
                                                       quoted(KALBOSH_PICTURE_DIR) + " -");
  // Checked before the comparison, so two runs that both print nothing, or the same wrong screen,
  // cannot pass.
  EXPECT_NE(alone.out.find("the five-letter word game"), std::string::npos) << alone.out;
  EXPECT_EQ(alone.out, built.out);
}

TEST_F(SingleFile, HelpSaysThePicturesAreTheBuiltInOnes) {
  const CommandOutcome help = runIn(empty.path(), quoted(program()) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Picture folder: none found, so the copies built into the program\n"),
            std::string::npos)
      << help.out;
}

TEST_F(SingleFile, NeedsNoCppRuntimeOfTheSystemAndOpensTheSoundLibraryOnlyAtRunTime) {
  if (!KALBOSH_RUNTIME_LINKED_IN)
    GTEST_SKIP() << "a build with the sanitizers or the fuzzer links the runtime shared";
  // Symbols imported from a shared libstdc++ carry version names with GLIBCXX or CXXABI, so either
  // word in the dynamic symbol table would give the dependency away.
  const CommandOutcome symbols = runIn(out_->path(), "objdump -T " + quoted(program()));
  ASSERT_EQ(symbols.status, 0);
  EXPECT_EQ(symbols.out.find("GLIBCXX"), std::string::npos);
  EXPECT_EQ(symbols.out.find("CXXABI"), std::string::npos);
  const std::string needed = runIn(out_->path(), "objdump -p " + quoted(program()) + " | grep NEEDED").out;
  // Finding libc first proves the list was really read; an empty one would satisfy all the checks
  // for absence.
  EXPECT_NE(needed.find("libc.so"), std::string::npos) << needed;
  for (const char* library : {"libstdc++", "libgcc_s", "libasound", "libpulse"})
    EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
}

TEST_F(SingleFile, EveryProgramOfTheArchiveIsHardenedAndCarriesItsCppRuntime) {
  testing::TempDir all;
  ASSERT_EQ(runIn(all.path(), "tar -xzf " + archive() + " --strip-components=2 --wildcards '*/bin/*'").status,
            0);
  for (const char* program : {"kalbosh", "kalbosh-headless", "kalbosh-picture"}) {
    const testing::ElfFacts elf = testing::readElfFacts(all / program);
    // The other facts mean something only if the file could be read, hence the fatal check first.
    ASSERT_TRUE(elf.read) << elf.report;
    EXPECT_TRUE(elf.positionIndependent) << program;
    EXPECT_TRUE(elf.relro) << program;
    EXPECT_TRUE(elf.bindNow) << program;
    EXPECT_TRUE(elf.imported.count("__stack_chk_fail")) << program << ": no stack protector";
    if (KALBOSH_RUNTIME_LINKED_IN) {
      EXPECT_FALSE(testing::needsLibrary(elf, "libstdc++")) << program;
      EXPECT_FALSE(testing::needsLibrary(elf, "libgcc_s")) << program;
    }
  }
}

}  // namespace
}  // namespace kalbosh
