// Files written whole or not at all: what is left where a write fails (a full disk, a size
// limit, a missing folder), and that pipes and devices are written straight through.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/bounded_read.h"
#include "platform/files/output_file.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// What the folder holds besides `kept`: a temporary file left behind shows here.
std::vector<std::string> othersIn(const fs::path& folder, const std::string& kept) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != kept) names.push_back(entry.path().filename().string());
  return names;
}

class OutputFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  fs::path target_ = dir_ / "out.bin";
};

TEST_F(OutputFileTest, AnEarlierFileIsReplacedWholeAndKeepsItsPermissions) {
  std::ofstream(target_) << "earlier";
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::string error;
  ASSERT_TRUE(writeWholeFile(target_, bytesOf("the whole new file"), error)) << error;
  EXPECT_EQ(readFile(target_), "the whole new file");
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(othersIn(dir_.path(), "out.bin").empty());
}

TEST_F(OutputFileTest, ANewFileHasThePermissionsOfAnyNewFile) {
  const mode_t was = umask(027);
  std::string error;
  const bool written = writeWholeFile(target_, bytesOf("new"), error);
  umask(was);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(readFile(target_), "new");
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(othersIn(dir_.path(), "out.bin").empty());
}

TEST_F(OutputFileTest, ALinkStaysALinkToTheFileReplaced) {
  fs::create_directory(dir_ / "real");
  std::ofstream(dir_ / "real" / "file") << "earlier";
  fs::create_symlink(dir_ / "real" / "file", target_);
  std::string error;
  ASSERT_TRUE(writeWholeFile(target_, bytesOf("new"), error)) << error;
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(readFile(dir_ / "real" / "file"), "new");
}

TEST_F(OutputFileTest, AFileNeverCommittedLeavesTheEarlierOneAndNothingBeside) {
  std::ofstream(target_) << "earlier";
  {
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(target_, error)) << error;
    ASSERT_TRUE(file.write("half", 4, error)) << error;
  }  // the writer gave up, say on an error of its own
  EXPECT_EQ(readFile(target_), "earlier");
  EXPECT_TRUE(othersIn(dir_.path(), "out.bin").empty());
}

// The disk is full when the file is half written: here a limit on the size of files a process
// may write (with SIGXFSZ ignored, the write fails with EFBIG as it would with ENOSPC).
TEST_F(OutputFileTest, AWriteThatFailsLeavesTheEarlierFileAsItWas) {
  std::ofstream(target_) << "earlier, and good";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = writeWholeFile(target_, std::vector<std::uint8_t>(100000, 'x'), error);
    _exit(written ? 1 : error == target_.string() + ": File too large" ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written anyway; 2: another message";
  EXPECT_EQ(readFile(target_), "earlier, and good");
  EXPECT_TRUE(othersIn(dir_.path(), "out.bin").empty());
}

TEST_F(OutputFileTest, FilesThatCannotBeWrittenSaySoWithTheReason) {
  fs::create_directory(dir_ / "folder");
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {dir_ / "no-folder" / "out.bin", "No such file or directory"},
      {dir_ / "folder", "Is a directory"},
      {"/dev/full", "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(writeWholeFile(c.path, std::vector<std::uint8_t>(10000, 'x'), error));
    EXPECT_EQ(error, c.path.string() + ": " + c.reason);
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

// A FIFO (or a pipe such as /dev/stdout) is read as it is written: it gets every byte, and
// stays what it is.
TEST_F(OutputFileTest, AFifoGetsTheWholeFileStraightThrough) {
  ASSERT_EQ(mkfifo(target_.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    const int fd = open(target_.c_str(), O_RDONLY);
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0) close(fd);
  });
  std::vector<std::uint8_t> bytes(300000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::string error;
  EXPECT_TRUE(writeWholeFile(target_, bytes, error)) << error;
  reader.join();
  EXPECT_EQ(got, std::string(bytes.begin(), bytes.end()));
  EXPECT_TRUE(fs::is_fifo(target_));
}

TEST(BoundedRead, ReadsNoMoreThanTheLimitAndSaysWhyAFileCannotBeRead) {
  testing::TempDir dir;
  std::ofstream(dir / "short") << "abc";
  const struct {
    fs::path path;
    std::size_t limit;
    bool readable;
    std::size_t size;    // read, where readable
    const char* reason;  // where not
  } cases[] = {
      {dir / "short", 10, true, 3, ""},
      {"/dev/zero", 4008, true, 4008, ""},
      {"/dev/null", 4008, true, 0, ""},
      {dir.path(), 4008, false, 0, "Is a directory"},
      {"/proc/self/mem", 4008, false, 0, "Input/output error"},
      {dir / "none", 4008, false, 0, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(readFileUpTo(c.path, c.limit, bytes, error), c.readable);
    if (c.readable) {
      EXPECT_EQ(bytes.size(), c.size);
    } else {
      EXPECT_EQ(error, c.path.string() + ": " + c.reason);
    }
  }
}

}  // namespace
}  // namespace kalbosh
