// The headless runner's peak memory over a long script: lost games (100, 1000 and 3000, or the
// counts given), run by the real kalbosh-headless in a child that reads the script from a file
// and from a pipe, its peak resident size read from the child's resource usage, and the games it
// plays a second; then scripts of 1,000 and 400,000 lines that do nothing.
//   build/bench/kalbosh-headless-memory [GAMES...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

enum class From { file, pipe };

// Writes all of `text` to `fd`.
bool writeAll(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Runs the runner on `script` (standard input, a file or a pipe fed as fast as it reads) with its
// output thrown away.
Peak runChild(const std::string& script, From from) {
  char path[] = "/tmp/kalbosh-memory-script-XXXXXX";
  int input = -1, feed = -1;
  if (from == From::file) {
    input = mkstemp(path);
    if (input < 0) return {};
    unlink(path);
    if (!writeAll(input, script) || lseek(input, 0, SEEK_SET) != 0) return {};
  } else {
    int ends[2];
    if (pipe(ends) != 0) return {};
    input = ends[0];
    feed = ends[1];
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(input, 0);
    if (feed >= 0) close(feed);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(KALBOSH_PICTURE_DIR) != 0) _exit(127);
    execl(KALBOSH_HEADLESS_BIN, KALBOSH_HEADLESS_BIN, "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input);
  if (feed >= 0) {
    writeAll(feed, script);
    close(feed);
  }
  Peak peak;
  int status = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    peak.kilobytes = usage.ru_maxrss;
    peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return peak;
}

Peak report(const std::string& what, const std::string& script, From from = From::file) {
  const Peak p = runChild(script, from);
  const std::string shown = what + (from == From::pipe ? ", from a pipe" : ", from a file");
  std::printf("%-58s peak RSS %7.1f MB  (%.2f s, exit %d)\n", shown.c_str(),
              static_cast<double>(p.kilobytes) / 1024, p.seconds, p.status);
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
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {100, 1000, 3000};
  for (const int games : counts) {
    std::printf("kalbosh-headless, %d lost games in one script (goal: a pipe within 1.2 times a file)\n",
                games);
    for (const From from : {From::file, From::pipe}) {
      const Peak plain = report("no tones, no sound", lostGames(games, "", ""), from);
      std::printf("%-58s %7.0f games a second\n", "", games / plain.seconds);
    }
    for (const From from : {From::file, From::pipe}) {
      report("`tones` after every game", lostGames(games, "tones\n", ""), from);
      report("`tones` once, at the start", "tones\n" + lostGames(games, "", ""), from);
      report("`sound` at the end (the whole run's sound)", lostGames(games, "", "sound /dev/null\n"), from);
    }
  }
  std::printf("kalbosh-headless, a script of lines that do nothing (goal: as flat as the script is long)\n");
  for (const From from : {From::file, From::pipe}) {
    report("1,000 inert lines", inertLines(1000), from);
    report("400,000 inert lines", inertLines(400000), from);
  }
  return 0;
}
