// The kalbosh program's command line, and its refusal to run without a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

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
  const std::string errFile = (dir.path() / "stderr").string();
  const std::string line = "cd '" + dir.path().string() + "' && '" KALBOSH_TERMINAL_BIN "' " + arguments +
                           " </dev/null 2>'" + errFile + "'";
  Outcome run;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) run.out.append(buf, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

TEST(TerminalCommandLine, HelpNamesTheKeysThePicturesAndTheSoundOutput) {
  const Outcome run = kalbosh("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("F1"), std::string::npos);
  EXPECT_NE(run.out.find("Esc"), std::string::npos);
  EXPECT_NE(run.out.find("KALBOSH.QZ1"), std::string::npos);
  EXPECT_NE(run.out.find("win1.bsv"), std::string::npos);
  EXPECT_NE(run.out.find("Sound output:"), std::string::npos);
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
