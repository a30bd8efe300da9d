// The kalbosh program's command line, and its refusal to run without a terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs kalbosh with `arguments` and standard input from /dev/null, in a fresh folder.
Outcome kalbosh(const std::string& arguments) {
  testing::TempDir dir;
  const testing::CommandOutcome run = testing::runIn(
      dir.path(), testing::quoted(KALBOSH_TERMINAL_BIN) + " " + arguments + " </dev/null 2>stderr");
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
  for (const char* args : {"--play", "KALBOSH.QZ1", "-h extra"}) {
    SCOPED_TRACE(args);
    const Outcome run = kalbosh(args);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
  }
}

TEST(TerminalCommandLine, WithoutATerminalItSaysSoOnOneLineAndDrawsNothing) {
  const Outcome run = kalbosh("");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(run.out.empty()) << "nothing may be drawn";
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

}  // namespace
}  // namespace kalbosh
