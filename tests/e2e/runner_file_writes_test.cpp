// The files a script writes (`png`, `sound`): on a disk that fills up the earlier file stays as
// it was, with a message and status 1; a pipe or a FIFO read by another program gets the whole
// file as it is written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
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

// A game's start with a tone or two, then its page and sound into `file`.
std::string scriptWriting(const char* command, const fs::path& file) {
  return "key x\nidle\ntype crane\nkey Enter\nwait 2000\n" + std::string(command) + " " + file.string() +
         "\n";
}

std::uint32_t word32(const std::string& bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

class RunnerFileWrites : public ::testing::TestWithParam<const char*> {
 protected:
  testing::CommandOutcome run(const std::string& script, const std::string& before = "",
                              const std::string& after = "") {
    std::ofstream(dir_ / "run.script") << script;
    return testing::runIn(KALBOSH_PICTURE_DIR, before + quoted(KALBOSH_HEADLESS_BIN) + " " +
                                                   quoted(dir_ / "run.script") + " 2>" +
                                                   quoted(dir_ / "err") + after);
  }
  // The script command's file.
  const char* extension() const { return std::string(GetParam()) == "sound" ? "wav" : "png"; }
  testing::TempDir dir_;
};

// The disk is full once a few kilobytes are written: a limit on the size of the files the
// runner may write, with SIGXFSZ ignored so that the write fails as it does on a full disk.
TEST_P(RunnerFileWrites, AFullDiskLeavesTheEarlierFileAsItWas) {
  const fs::path file = dir_ / (std::string("out.") + extension());
  std::ofstream(file) << "an earlier, good file";
  const testing::CommandOutcome r =
      run(scriptWriting(GetParam(), file), "trap '' XFSZ; prlimit --fsize=2048 ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readFile(dir_ / "err"), "kalbosh-headless: line 6: " + file.string() + ": File too large\n");
  EXPECT_EQ(readFile(file), "an earlier, good file");
  std::size_t others = 0;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    others += entry.path().filename() != file.filename();
  EXPECT_EQ(others, 2u) << "beside the script and the messages, something was left behind";
}

TEST_P(RunnerFileWrites, AFifoReadByAnotherProgramGetsTheWholeFile) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const testing::CommandOutcome r =
      run(scriptWriting(GetParam(), fifo), "cat " + quoted(fifo) + " > " + quoted(dir_ / "got") + " & ",
          "; wait");
  EXPECT_EQ(r.status, 0) << readFile(dir_ / "err");
  const std::string got = readFile(dir_ / "got");
  ASSERT_GT(got.size(), 16u);
  if (extension() == std::string("wav")) {
    EXPECT_EQ(got.substr(0, 4), "RIFF");
    EXPECT_EQ(word32(got, 4) + 8u, got.size()) << "cut short";
  } else {
    EXPECT_EQ(got.substr(1, 3), "PNG");
    EXPECT_EQ(got.substr(got.size() - 8, 4), "IEND") << "cut short";
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
}

INSTANTIATE_TEST_SUITE_P(Files, RunnerFileWrites, ::testing::Values("png", "sound"),
                         [](const auto& instance) { return std::string(instance.param); });

// `sound /dev/stdout | ...`: the sound follows the runner's own lines down the pipe, whole.
TEST(RunnerSoundToStandardOutput, APipeGetsTheWholeFile) {
  testing::TempDir dir;
  std::ofstream(dir / "run.script") << "key Esc\nidle\nsound /dev/stdout\n";
  const testing::CommandOutcome r =
      testing::runIn(KALBOSH_PICTURE_DIR, quoted(KALBOSH_HEADLESS_BIN) + " " + quoted(dir / "run.script") +
                                              " | cat > " + quoted(dir / "got"));
  EXPECT_EQ(r.status, 0);
  const std::string got = readFile(dir / "got");
  ASSERT_EQ(got.substr(0, 10), "ended\nRIFF");
  EXPECT_EQ(word32(got, 10) + 8u + 6u, got.size());
}

}  // namespace
}  // namespace kalbosh
