// The kalbosh program with a sound device whose open never returns: ALSA's default device writes
// to a FIFO that nobody reads, and PulseAudio is pointed at a server that is not there. The
// program must neither hang nor wait for the device.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using namespace kalbosh::testing;
using Clock = std::chrono::steady_clock;

class BlockingSoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    std::ofstream(dir_ / "asound.conf") << "pcm.!default {\n"
                                           "  type file\n"
                                           "  slave.pcm { type null }\n"
                                           "  file \""
                                        << (dir_ / "fifo").string()
                                        << "\"\n"
                                           "  format \"raw\"\n"
                                           "}\n";
    std::ofstream(dir_ / "client.conf") << "autospawn = no\n";
  }
  // The environment settings for a command line.
  std::string environment() const {
    return "ALSA_CONFIG_PATH=" + testing::quoted(dir_ / "asound.conf") +
           " PULSE_CLIENTCONFIG=" + testing::quoted(dir_ / "client.conf") +
           " PULSE_SERVER=" + testing::quoted(std::filesystem::path("unix:" + (dir_ / "no-server").string()));
  }

  TempDir dir_;
};

TEST_F(BlockingSoundDevice, HelpSaysTheOutputDidNotOpenInTime) {
  // `timeout` ends a hanging program, which then fails the test instead of hanging it.
  const CommandOutcome run =
      runIn(dir_.path(),
            environment() + " timeout 30 " + testing::quoted(KALBOSH_TERMINAL_BIN) + " --help </dev/null");
  EXPECT_EQ(run.status, 0) << "124: it hung";
  EXPECT_NE(run.out.find("Sound output: none (silent): the sound device did not open in time"),
            std::string::npos)
      << run.out;
}

// Reads the pseudo-terminal's master until `marker` has come or `limit` has passed, answering
// the terminal query the program makes as it starts.
bool readUntil(int master, const std::string& marker, std::chrono::seconds limit) {
  std::string all;
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    all.append(buf, std::size_t(n));
    if (all.find("\x1b[c") != std::string::npos) {
      const std::string answer = "\x1b[?62;22c";
      [[maybe_unused]] auto w = write(master, answer.data(), answer.size());
      all.erase(all.find("\x1b[c"), 3);
    }
    if (all.find(marker) != std::string::npos) return true;
  }
  return false;
}

TEST_F(BlockingSoundDevice, TheGameShowsItsTitleAndEndsWithoutWaitingForTheDevice) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(127);
    winsize ws{25, 80, 0, 0};
    ioctl(fd, TIOCSWINSZ, &ws);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("TERM", "xterm-256color", 1);
    setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (dir_ / "client.conf").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + (dir_ / "no-server").string()).c_str(), 1);
    execl(KALBOSH_TERMINAL_BIN, KALBOSH_TERMINAL_BIN, "--pictures", KALBOSH_PICTURE_DIR, nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // The title is the first frame; it ends its synchronized output.
  const bool title = readUntil(master, "\x1b[?2026l", std::chrono::seconds(20));
  EXPECT_TRUE(title) << "no title: the start waits for the sound device";
  // Esc on the title ends the program, the device still opening.
  [[maybe_unused]] auto w = write(master, "\x1b", 1);
  int status = -1;
  const auto end = Clock::now() + std::chrono::seconds(20);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      [[maybe_unused]] auto n = read(master, buf, sizeof buf);
    }
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  EXPECT_EQ(done, pid) << "it did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace kalbosh
