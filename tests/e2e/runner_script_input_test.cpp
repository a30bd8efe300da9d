// kalbosh-headless given what is no script, or a script without end: a directory, devices, /proc
// files, endless keys and lines through a pipe, words of megabytes. Each gives a message that
// names the file or the line, and the status of a run that could not be read or written; none
// aborts. Run in little address space, so that a runner that keeps what it reads fails too.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_image_file.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// 64 MiB: some four times what the runner needs, a small part of what a script kept whole takes.
// The sanitizer reserves terabytes up front and cannot run under any such limit.
const std::string kLimit = kAddressSanitizer ? "" : "ulimit -v 65536; ";

struct HostileInput {
  const char* what;
  const char* command;  // R stands for the runner
  int status;
  const char* errorStart;        // the start of standard error
  const char* errorHas = "";     // and a part of it
  const char* output = nullptr;  // all of standard output, where it matters
};

void PrintTo(const HostileInput& input, std::ostream* os) { *os << input.what; }

class HostileScriptInput : public ::testing::TestWithParam<HostileInput> {
 protected:
  void SetUp() override {
    testing::writeMemoryImage(dir / "kalbosh.qz1", {0xFD, 0xB800, 0, 4000},
                              testing::uniformCells(2000, 176, 0x1E));
  }
  testing::TempDir dir;
};

TEST_P(HostileScriptInput, GivesAMessageAndAStatusAndNeverAborts) {
  const HostileInput& input = GetParam();
  std::string command = input.command;
  for (std::size_t at; (at = command.find('R')) != std::string::npos;)
    command.replace(at, 1, testing::quoted(KALBOSH_HEADLESS_BIN));
  const testing::CommandOutcome run = testing::runIn(dir.path(), kLimit + "(" + command + ") 2>stderr");
  const std::string errors = testing::readFile(dir / "stderr");
  EXPECT_EQ(run.status, input.status) << errors;
  EXPECT_EQ(errors.substr(0, std::string(input.errorStart).size()), input.errorStart) << errors;
  EXPECT_NE(errors.find(input.errorHas), std::string::npos) << errors;
  EXPECT_LT(errors.size(), 200u) << "the message is cut short";
  if (input.output) {
    EXPECT_EQ(run.out, input.output);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileScriptInput,
    ::testing::Values(
        HostileInput{"a directory", "R .", 2, "kalbosh-headless: .: Is a directory\n", "", ""},
        HostileInput{"a file that is not there", "R no-such-script", 2,
                     "kalbosh-headless: no-such-script: No such file or directory\n"},
        HostileInput{"endless zero bytes", "R /dev/zero", 2,
                     "kalbosh-headless: line 1: the line is longer than 8192 bytes\n"},
        HostileInput{"zero bytes on standard input", "R - </dev/zero", 2,
                     "kalbosh-headless: line 1: the line is longer than 8192 bytes\n"},
        HostileInput{"a process's memory, which cannot be read", "R /proc/self/mem", 2,
                     "kalbosh-headless: /proc/self/mem: Input/output error\n"},
        HostileInput{"a /proc file of text", "R /proc/self/status", 2,
                     "kalbosh-headless: line 1: unknown command 'Name:'\n"},
        HostileInput{"a word of 50 MB", "head -c 50000000 /dev/zero | tr '\\0' x | R -", 2,
                     "kalbosh-headless: line 1: the line is longer than 8192 bytes\n"},
        HostileInput{"a key name of 6000 bytes", "printf 'cursor\\nkey %06000d\\n' 0 | R -", 2,
                     "kalbosh-headless: line 2: unknown key name '0000000000", "... (6000 bytes)'\n"},
        HostileInput{"a byte that is not text in a word", "printf 'key a\\001b\\n' | R -", 2,
                     "kalbosh-headless: line 1: unknown key name 'a\\x01b'\n"},
        HostileInput{"a wait past the largest number", "printf 'wait 99999999999\\n' | R -", 2,
                     "kalbosh-headless: line 1: wait 99999999999: the number is out of range"},
        HostileInput{"a bad line through a pipe, after what ran", "printf 'cursor\\nfrobnicate\\n' | R -", 2,
                     "kalbosh-headless: line 2: unknown command 'frobnicate'\n", "", "cursor 1 1\n"},
        HostileInput{"the same in a file: nothing runs", "printf 'cursor\\nfrobnicate\\n' >s; R s", 2,
                     "kalbosh-headless: line 2: unknown command 'frobnicate'\n", "", ""},
        HostileInput{"three million keys through a pipe", "yes 'key a' | head -n 3000000 | R -", 0, "", "",
                     "running\n"},
        HostileInput{"two million lines that do nothing", "yes '# nothing' | head -n 2000000 >s; R s", 0, "",
                     "", "running\n"},
        HostileInput{"a PNG file that cannot be written", "printf 'cursor\\npng no/such.png\\n' | R -", 1,
                     "kalbosh-headless: line 2: ", "such.png"},
        HostileInput{"a WAV file that cannot be written", "printf 'sound no/such.wav\\nwait 10\\n' | R -", 1,
                     "kalbosh-headless: line 1: ", "such.wav"}));

}  // namespace
}  // namespace kalbosh
