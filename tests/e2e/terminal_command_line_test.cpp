// The kalbosh program's command line, and its refusal to run without a terminal.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

// Runs the kalbosh program through a shell and compares its exit status, standard output and
// standard error with what the arguments and environment call for. Outcome carries those three
// back from kalbosh(), the helper the tests go through; its status is -1 unless a run fills it in.
// No run has a terminal on its input, so help, version and refusals must work without one. The
// sound choices are a table that gives one test per row.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs kalbosh with `arguments` and standard input from /dev/null, in a fresh folder; `environment`
// comes before it on the command line ("NAME=value ...").
Outcome kalbosh(const std::string& arguments, const std::string& environment = "") {
  testing::TempDir dir;
  // env -u drops a KALBOSH_SOUND of the tester's own before the assignments in `environment` can
  // set one again. The arguments go in unquoted, so the shell splits them into words.
  const testing::CommandOutcome run = testing::runIn(
      dir.path(), "env -u KALBOSH_SOUND " + environment + " " + testing::quoted(KALBOSH_TERMINAL_BIN) + " " +
                      arguments + " </dev/null 2>stderr");
  return {run.status, run.out, testing::readFile(dir / "stderr")};
}

TEST(TerminalCommandLine, HelpNamesTheKeysThePicturesAndTheSoundOutput) {
  const Outcome run = kalbosh("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("F1"), std::string::npos);
  EXPECT_NE(run.out.find("Esc"), std::string::npos);
  EXPECT_NE(run.out.find("KALBOSH.QZ1"), std::string::npos);
  EXPECT_NE(run.out.find("win1.bsv"), std::string::npos);
  EXPECT_NE(run.out.find("Sound output:"), std::string::npos);
  EXPECT_NE(run.out.find("--sound alsa|pulse|none|auto"), std::string::npos) << "every value it takes";
  EXPECT_NE(run.out.find("Ctrl-C"), std::string::npos);
  EXPECT_NE(run.out.find("Ctrl-Z"), std::string::npos);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "help must not touch the terminal";
}

TEST(TerminalCommandLine, VersionPrintsOneLine) {
  const Outcome run = kalbosh("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("kalbosh ", 0), 0u);
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
}

TEST(TerminalCommandLine, AnyOtherArgumentIsRefusedWithAUsageLine) {
  // The last of these reaches the program as two arguments; the first must not be acted on before
  // the second is refused, since nothing may appear on standard output.
  for (const char* args : {"--play", "KALBOSH.QZ1", "-h extra"}) {
    SCOPED_TRACE(args);
    const Outcome run = kalbosh(args);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
  }
}

// The line of --help that names the sound output, and the one below that says why.
std::string soundLines(const std::string& help) {
  const std::size_t at = help.find("Sound output: ");
  // Everything from the heading to the end comes back, not just two lines. Help without the
  // heading is returned whole: the check of how the lines begin then fails and shows it.
  return at == std::string::npos ? help : help.substr(at);
}

struct SoundCase {
  const char* name;
  std::string environment, arguments;
  // Empty for the automatic choice, where the output depends on the machine; then only the heading
  // is checked.
  std::string starts;  // how the sound lines begin
  std::string why;     // what --help says chose it
};

class SoundChoice : public ::testing::TestWithParam<SoundCase> {};

// PulseAudio pointed at a server that is not there, and ALSA's default device a null one.
const std::string kNoPulse = "PULSE_SERVER=unix:/nonexistent/kalbosh-no-server PULSE_CLIENTCONFIG=/dev/null";

TEST_P(SoundChoice, HelpSaysWhichOutputIsInUseAndWhy) {
  const SoundCase& c = GetParam();
  const Outcome run = kalbosh(c.arguments + " --help", kNoPulse + " " + c.environment);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string lines = soundLines(run.out);
  EXPECT_EQ(lines.rfind("Sound output: " + c.starts, 0), 0u) << lines;
  // The line breaks and brackets on both sides make the reason a whole line, not a piece of a
  // longer one.
  EXPECT_NE(lines.find("\n  (" + c.why + ")\n"), std::string::npos) << lines;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SoundChoice,
    ::testing::Values(
        SoundCase{"NoneByOption", "", "--sound none", "none (silent)\n", "chosen by --sound none"},
        SoundCase{"NoneByEnvironment", "KALBOSH_SOUND=none", "", "none (silent)\n",
                  "chosen by KALBOSH_SOUND=none"},
        SoundCase{"OptionOverEnvironment", "KALBOSH_SOUND=pulse", "--sound=none", "none (silent)\n",
                  "chosen by --sound none"},
        // Only PulseAudio is tried, and it has no server: ALSA is not named.
        SoundCase{"PulseOnly", "", "--sound pulse", "none (silent): PulseAudio: ", "chosen by --sound pulse"},
        SoundCase{"AutoIsTheDefault", "KALBOSH_SOUND=none", "--sound auto", "",
                  "the first of ALSA and PulseAudio that opens; --sound or KALBOSH_SOUND chooses"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(TerminalCommandLine, OnlyPulseAudioIsTriedWhenChosen) {
  // Cut to the first line, for soundLines() returns the rest of the help too, where ALSA may be
  // named.
  const std::string lines = soundLines(kalbosh("--sound pulse --help", kNoPulse).out);
  EXPECT_EQ(lines.substr(0, lines.find('\n')).find("ALSA"), std::string::npos) << lines;
}

TEST(TerminalCommandLine, AnUnknownSoundOutputIsRefused) {
  // The last case shows that a wrong value in the environment is refused even when only help is
  // asked for.
  for (const auto& [environment, arguments] : {std::pair<std::string, std::string>{"", "--sound loud"},
                                               {"KALBOSH_SOUND=loud", ""},
                                               {"KALBOSH_SOUND=loud", "--help"}}) {
    SCOPED_TRACE(std::string(environment).append(" ").append(arguments));
    const Outcome run = kalbosh(arguments, environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("'loud' is not one of alsa, pulse, none"), std::string::npos) << run.err;
  }
}

TEST(TerminalCommandLine, WithoutATerminalItSaysSoOnOneLineAndDrawsNothing) {
  const Outcome run = kalbosh("");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(run.out.empty()) << "nothing may be drawn";
  // Needed before the next check: on an empty string find() gives npos and size() - 1 wraps round
  // to the same value, so no message at all would count as one line.
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

}  // namespace
}  // namespace kalbosh
