// The headless runner's peak memory over a long script: 1500 lost games, run by the real
// kalbosh-headless in a child, its peak resident size read from the child's resource usage, and
// the games it plays a second; then scripts of 1,000 and 400,000 lines that do nothing.
//   build/bench/kalbosh-headless-memory [GAMES]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Six wrong guesses lose a game; the next game then waits for its first guess.
std::string lostGames(int games, const std::string& afterEach, const std::string& atEnd) {
  std::string s = "clock 12:00:00.50\nidle\nkey Enter\nidle\n";
  for (int g = 0; g < games; ++g) {
    for (int i = 0; i < 6; ++i) s += "type qqqqq\nkey Enter\nidle\n";
    s += afterEach;
  }
  return s + atEnd;
}

struct Peak {
  long kilobytes = -1;
  double seconds = 0;
  int status = -1;
};

// Runs the runner on `script` (standard input) with its output thrown away.
Peak runChild(const std::string& script) {
  char path[] = "/tmp/kalbosh-memory-script-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size())) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    lseek(fd, 0, SEEK_SET);
    dup2(fd, 0);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(KALBOSH_PICTURE_DIR) != 0) _exit(127);
    execl(KALBOSH_HEADLESS_BIN, KALBOSH_HEADLESS_BIN, "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  Peak peak;
  int status = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    peak.kilobytes = usage.ru_maxrss;
    peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(fd);
  unlink(path);
  return peak;
}

Peak report(const char* what, const std::string& script) {
  const Peak p = runChild(script);
  std::printf("%-52s peak RSS %7.1f MB  (%.2f s, exit %d)\n", what, static_cast<double>(p.kilobytes) / 1024,
              p.seconds, p.status);
  return p;
}

// Lines that do nothing: a wait of nothing, a comment, a blank line, by turns.
std::string inertLines(int lines) {
  std::string s = "clock 12:00:00.50\n";
  const char* inert[] = {"wait 0\n", "# nothing\n", "\n"};
  for (int i = 0; i < lines; ++i) s += inert[i % 3];
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 1500;
  std::printf("kalbosh-headless, %d lost games in one script\n", games);
  const Peak plain = report("no tones, no sound", lostGames(games, "", ""));
  std::printf("%-52s %7.0f games a second\n", "", games / plain.seconds);
  report("`tones` after every game", lostGames(games, "tones\n", ""));
  report("`tones` once, at the start", "tones\n" + lostGames(games, "", ""));
  report("`sound` (the whole run's timeline is kept)", lostGames(games, "", "sound /dev/null\n"));
  std::printf("kalbosh-headless, a script of lines that do nothing (goal: as flat as the script is long)\n");
  report("1,000 inert lines", inertLines(1000));
  report("400,000 inert lines", inertLines(400000));
  return 0;
}
