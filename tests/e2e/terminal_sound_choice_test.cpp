// The game with its sound output chosen: the libraries it loads while it shows the title.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using namespace std::chrono_literals;

struct Loaded {
  bool alsa = false, pulse = false;
};

// Starts the game on a pty with `arguments` and `environment`, reads which sound libraries it
// has mapped while it shows the title, and ends it with Esc. ALSA's default device does not open
// and PulseAudio has no server, so an automatic choice would load both.
Loaded librariesWhileOnTheTitle(std::vector<std::string> arguments,
                                std::vector<std::pair<std::string, std::string>> environment) {
  testing::TempDir dir;
  std::ofstream(dir / "asound.conf") << "pcm.!default { type hw card 99 }\n";
  environment.push_back({"ALSA_CONFIG_PATH", (dir / "asound.conf").string()});
  environment.push_back({"PULSE_SERVER", "unix:" + (dir / "no-server").string()});
  environment.push_back({"PULSE_CLIENTCONFIG", "/dev/null"});
  testing::PtyTerminal terminal(
      testing::PtyOptions{.environment = std::move(environment), .arguments = std::move(arguments)});
  Loaded loaded;
  EXPECT_GT(terminal.pid(), 0);
  if (terminal.pid() <= 0) return loaded;
  EXPECT_TRUE(terminal.readUntilShown("\x1b[?2026l", 20s)) << "no title";
  // The output opens on its own thread within its deadline of two seconds; the libraries it
  // loaded stay mapped.
  terminal.readUntil([] { return false; }, 2500ms);
  const std::string mapped = testing::readFile("/proc/" + std::to_string(terminal.pid()) + "/maps");
  EXPECT_NE(mapped.find("libc.so"), std::string::npos) << "the maps are read";
  loaded.alsa = mapped.find("libasound.so") != std::string::npos;
  loaded.pulse = mapped.find("libpulse-simple.so") != std::string::npos;
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading(20s);
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return loaded;
}

struct ChoiceCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
  bool alsa, pulse;  // loaded
};

class TerminalSoundChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TerminalSoundChoice, LoadsOnlyTheChosenLibrary) {
  const ChoiceCase& c = GetParam();
  const Loaded loaded = librariesWhileOnTheTitle(c.arguments, c.environment);
  EXPECT_EQ(loaded.alsa, c.alsa);
  EXPECT_EQ(loaded.pulse, c.pulse);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, TerminalSoundChoice,
    ::testing::Values(ChoiceCase{"Automatic", {}, {}, true, true},
                      ChoiceCase{"NoneByOption", {"--sound", "none"}, {}, false, false},
                      ChoiceCase{"NoneByEnvironment", {}, {{"KALBOSH_SOUND", "none"}}, false, false},
                      ChoiceCase{"AlsaOnly", {"--sound", "alsa"}, {}, true, false},
                      ChoiceCase{"PulseOnly", {}, {{"KALBOSH_SOUND", "pulse"}}, false, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace kalbosh
