// The kalbosh program with a sound device whose open never returns: ALSA's default device writes
// to a FIFO that nobody reads, and PulseAudio is pointed at a server that is not there. The
// program must neither hang nor wait for the device.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using namespace kalbosh::testing;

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

TEST_F(BlockingSoundDevice, TheGameShowsItsTitleAndEndsWithoutWaitingForTheDevice) {
  PtyTerminal terminal(PtyOptions{.environment = {
                                      {"ALSA_CONFIG_PATH", (dir_ / "asound.conf").string()},
                                      {"PULSE_CLIENTCONFIG", (dir_ / "client.conf").string()},
                                      {"PULSE_SERVER", "unix:" + (dir_ / "no-server").string()},
                                  }});
  ASSERT_GT(terminal.pid(), 0);
  // The title is the first frame; it ends its synchronized output.
  EXPECT_TRUE(terminal.readUntilShown("\x1b[?2026l", std::chrono::seconds(20)))
      << "no title: the start waits for the sound device";
  // Esc on the title ends the program, the device still opening.
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading(std::chrono::seconds(20));
  ASSERT_TRUE(status) << "it did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace kalbosh
