// The kalbosh program on a pseudo-terminal with sound devices made of ALSA's file plugin: one
// whose library writes on standard error while the page is up, one that stops taking samples (a
// FIFO that nobody reads), and ones that record what is played, opening at once or late.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/audio_paced_play.h"
#include "tests/support/audio_signal_analysis.h"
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

// The device takes samples until the FIFO's buffer is full, then never again: its write never
// returns. Esc still ends the program, with the terminal given back.
TEST_F(ProgramSoundDevice, ADeviceThatStopsTakingSamplesDoesNotKeepTheProgram) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // open, and never read
  ASSERT_GE(reader, 0);
  deviceWritingTo(fifo.string());
  PtyTerminal terminal(options());
  ASSERT_GT(terminal.pid(), 0);
  ASSERT_TRUE(terminal.readUntilShown(kTitleText)) << "no title";
  // The FIFO holds well under a second of sound: by now the device's write is stuck.
  std::this_thread::sleep_for(1500ms);
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading(20s);
  close(reader);
  ASSERT_TRUE(status) << "the program is still there";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(testing::sameSettings(terminal.settingsNow(), terminal.settingsBefore()));
}

// Started where there are no pictures, the program shows "Missing file!" with its tone, 777 Hz for
// five clock ticks, and ends: the tone is recorded whole, from a device that opens at once and
// from one that opens only after a few hundred milliseconds (its FIFO is opened for reading late).
TEST_F(ProgramSoundDevice, TheMissingFileToneIsHeardWhole) {
  for (const int openMs : {0, 400}) {
    SCOPED_TRACE("opened after " + std::to_string(openMs) + " ms");
    const fs::path record = dir_ / ("record-" + std::to_string(openMs));
    fs::create_directory(dir_ / "no-pictures");
    std::string recorded;
    std::thread reader;
    if (openMs > 0) {
      ASSERT_EQ(mkfifo(record.c_str(), 0600), 0);
      reader = std::thread([&, openMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(openMs));
        const int fd = open(record.c_str(), O_RDONLY);
        char buffer[65536];
        for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
          recorded.append(buffer, static_cast<std::size_t>(n));
        if (fd >= 0) close(fd);
      });
    }
    deviceWritingTo(record.string());
    std::optional<int> status;
    {
      PtyTerminal terminal(options({"--pictures", (dir_ / "no-pictures").string()}));
      EXPECT_GT(terminal.pid(), 0);
      status = terminal.nextStatusReading(20s);
      EXPECT_NE(terminal.output().find("Missing file!"), std::string::npos);
    }
    if (reader.joinable()) reader.join();
    if (openMs == 0) recorded = testing::readFile(record);
    ASSERT_TRUE(status && WIFEXITED(*status)) << "the program did not end";
    std::vector<std::int16_t> s(recorded.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
      s[i] =
          static_cast<std::int16_t>(std::uint8_t(recorded[2 * i]) | (std::uint8_t(recorded[2 * i + 1]) << 8));
    const auto found = testing::soundings(s);
    ASSERT_EQ(found.size(), 1u) << "the tone is not heard once in " << s.size() << " samples";
    const double expected = testing::frequencyOfDivisor(testing::divisorOf(777));
    EXPECT_NEAR(testing::crossingFrequency(s, found[0].first + 240, found[0].last - 240), expected,
                expected * 0.005);
    EXPECT_NEAR(found[0].halfLength(), testing::samplesOfCycles(165 * kPlayerTickCycles),
                0.5e-3 * testing::kRate);
  }
}

}  // namespace
}  // namespace kalbosh
