// The kalbosh program on a pseudo-terminal with sound devices made of ALSA's file plugin: one
// whose library writes on standard error while the page is up.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/pty_terminal.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using namespace std::chrono_literals;
using testing::PtyOptions;
using testing::PtyTerminal;
namespace fs = std::filesystem;

constexpr const char* kTitleText = "secret word in six";

class ProgramSoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
      GTEST_SKIP() << "libasound.so.2 cannot be opened here";
  }
  // ALSA's default device as a file plugin writing to `file` (a path, or "|command").
  void deviceWritingTo(const std::string& file) {
    std::ofstream(dir_ / "asound.conf") << "pcm.!default {\n"
                                           "  type file\n"
                                           "  slave.pcm { type null }\n"
                                           "  file \""
                                        << file
                                        << "\"\n"
                                           "  format \"raw\"\n"
                                           "}\n";
  }
  PtyOptions options(std::vector<std::string> arguments = {}) const {
    return PtyOptions{.environment = {{"ALSA_CONFIG_PATH", (dir_ / "asound.conf").string()}},
                      .arguments = std::move(arguments)};
  }

  testing::TempDir dir_;
};

// Half a second after the device opens its "library" says something on stderr, while the title
// is up: it is written out after the terminal is back, and not across the page.
TEST_F(ProgramSoundDevice, WhatTheSoundLibraryWritesOnStderrWaitsForTheEnd) {
  constexpr const char* kNoise = "NOISE-OF-THE-SOUND-LIBRARY";
  deviceWritingTo(std::string("|sh -c 'sleep 0.5; echo ") + kNoise + " >&2; exec cat >/dev/null'");
  PtyTerminal terminal(options());
  ASSERT_GT(terminal.pid(), 0);
  ASSERT_TRUE(terminal.readUntilShown(kTitleText)) << "no title";
  std::this_thread::sleep_for(1s);  // the noise is due meanwhile
  terminal.readUntil([] { return false; }, 100ms);
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  terminal.readUntil([&] { return terminal.output().find(kNoise) != std::string::npos; }, 2s);
  const std::string& out = terminal.output();
  const std::size_t noise = out.find(kNoise), left = out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(noise, std::string::npos) << "what the library wrote is lost";
  EXPECT_GT(noise, left) << "written while the page was up";
}

}  // namespace
}  // namespace kalbosh
