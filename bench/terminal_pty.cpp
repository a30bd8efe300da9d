// kalbosh-terminal-bench: runs the terminal program on a pseudo-terminal, playing the terminal
// itself, and prints what it costs: CPU and wake-ups while idle, bytes per frame, key-to-screen
// latency, start-up time. Figures only; nothing is asserted.
//
//   kalbosh-terminal-bench            (from the build directory)
//
// The program's sound goes to ALSA's null device (a configuration of the bench's own), so the
// sound thread runs as it would with a card, but nothing is heard.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/console_error.h"
#include "game/game_screen.h"
#include "game/loss_screen.h"
#include "game/turns.h"
#include "game/win_celebration.h"
#include "hosts/terminal/terminal_session.h"
#include "platform/audio/sound_output.h"
#include "program/program.h"
#include "shell/run_shell.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The child of the win-prompt run: a game whose secret word the bench is told through fd 3;
// `comfort`: with reduced flashing and contrast colours.
[[noreturn]] void winChild(bool comfort) {
  using namespace kalbosh;
  auto sound = openSoundOutput();
  TerminalSession session([&sound](Cycles machine, Nanoseconds real) { sound->syncClock(machine, real); },
                          ComfortOptions{comfort, comfort});
  session.open();
  TextConsole console(Ports{session, session, *sound, session}, programConsoleOptions("."));
  Program program{console, {}};
  try {
    ShellState state = runNewGame(program);
    std::string secret = program.vars.game.secretWord + "\n";
    [[maybe_unused]] auto n = write(3, secret.data(), secret.size());
    for (;;) {
      switch (state) {
        case ShellState::turns:
          state = runTurns(program);
          break;
        case ShellState::winCelebration:
          state = runWinCelebration(program);
          break;
        case ShellState::lossScreen:
          state = runLossScreen(program);
          break;
        default:
          state = runNewGame(program);
          break;
      }
    }
  } catch (...) {
  }
  session.restore(nullptr);
  _exit(0);
}

// The bench's side of the pty: a terminal that answers the start-up queries and records output.
struct Pty {
  int master = -1;
  pid_t pid = -1;
  int secretFd = -1;
  bool answerPalette = false;
  std::string pending;            // for spotting queries split across reads
  const char* colours = nullptr;  // a step of the colour ladder for --colours

  void start(bool win, bool palette, const char* self, bool comfort = false) {
    answerPalette = palette;
    int secret[2];
    if (pipe(secret) != 0) std::exit(1);
    winsize ws{30, 100, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (chdir(KALBOSH_PICTURE_DIR) != 0) _exit(1);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      // A terminal that does not take the palette gets 24-bit colour, as before the ladder.
      setenv("COLORTERM", palette ? "" : "truecolor", 1);
      dup2(secret[1], 3);
      if (win) {
        execl(self, self, comfort ? "--win-child-comfort" : "--win-child", nullptr);
        _exit(127);
      }
      if (colours)
        execl(KALBOSH_TERMINAL_BIN, KALBOSH_TERMINAL_BIN, "--colours", colours, nullptr);
      else
        execl(KALBOSH_TERMINAL_BIN, KALBOSH_TERMINAL_BIN, nullptr);
      _exit(127);
    }
    close(secret[1]);
    secretFd = secret[0];
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  void answer(const std::string& chunk) {
    pending += chunk;
    if (pending.find("\x1b]4;0;?") != std::string::npos && answerPalette) {
      send("\x1b]4;0;rgb:0000/0000/0000\x1b\\");
    }
    if (pending.find("\x1b[c") != std::string::npos) {
      send("\x1b[?62;22c");
      pending.clear();
    }
    if (pending.size() > 64) pending.erase(0, pending.size() - 64);
  }
  void send(const std::string& bytes) { [[maybe_unused]] auto n = write(master, bytes.data(), bytes.size()); }
  // Reads for `ms`; returns all bytes, and the sizes of the reads.
  std::string readFor(double ms, std::vector<std::size_t>* chunks = nullptr) {
    std::string all;
    auto start = Clock::now();
    while (msSince(start) < ms) {
      const std::size_t n = readSome(all, std::max(1, static_cast<int>(ms - msSince(start))));
      if (n > 0 && chunks) chunks->push_back(n);
    }
    return all;
  }
  // Waits up to `waitMs` for output; what comes is answered like a terminal would and added to
  // `all`. Returns the number of bytes read.
  std::size_t readSome(std::string& all, int waitMs = 5) {
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, waitMs);
    char buf[65536];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return 0;
    answer(std::string(buf, static_cast<std::size_t>(n)));
    all.append(buf, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }
  // Reads until `marker` arrives; returns the milliseconds it took, or -1.
  double readUntil(const std::string& marker, double limitMs, std::string* got = nullptr) {
    std::string all;
    auto start = Clock::now();
    while (msSince(start) < limitMs) {
      if (readSome(all) && all.find(marker) != std::string::npos) {
        if (got) *got = all;
        return msSince(start);
      }
    }
    if (got) *got = all;
    return -1;
  }
  // Reads until nothing has come for `quietMs`.
  std::string readUntilQuiet(double quietMs) {
    std::string all;
    auto last = Clock::now();
    while (msSince(last) < quietMs) {
      if (readSome(all)) last = Clock::now();
    }
    return all;
  }
  // Voluntary context switches of every thread, so far: each is a sleep the thread woke from.
  // The main thread's own are also given.
  long wakeUps(long* mainThread = nullptr) const {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", pid);
    long total = 0;
    DIR* d = opendir(path);
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      char status[320];
      std::snprintf(status, sizeof status, "/proc/%d/task/%s/status", pid, e->d_name);
      FILE* f = std::fopen(status, "r");
      if (!f) continue;
      char line[256];
      while (std::fgets(line, sizeof line, f)) {
        long n = 0;
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) {
          total += n;
          if (mainThread && std::atoi(e->d_name) == pid) *mainThread = n;
        }
      }
      std::fclose(f);
    }
    closedir(d);
    return total;
  }
  // CPU time of the whole program, or of its main thread alone.
  double cpuSeconds(bool mainThread = false) const {
    char path[64];
    if (mainThread)
      std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, pid);
    else
      std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    char buf[1024];
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // CPU share of one core and wake-ups a second over `ms`, keeping the output drained as a
  // terminal would; `out` gets what came meanwhile.
  struct Idle {
    double cpuPercent = 0, mainCpuPercent = 0, wakeUps = 0, mainWakeUps = 0;
  };
  Idle idleFor(double ms, std::string* out = nullptr, std::vector<std::size_t>* chunks = nullptr) {
    long mainBefore = 0, mainAfter = 0;
    const long before = wakeUps(&mainBefore);
    const double cpuBefore = cpuSeconds(), mainCpuBefore = cpuSeconds(true);
    std::string got = readFor(ms, chunks);
    Idle r;
    r.cpuPercent = (cpuSeconds() - cpuBefore) / (ms / 1000.0) * 100.0;
    r.mainCpuPercent = (cpuSeconds(true) - mainCpuBefore) / (ms / 1000.0) * 100.0;
    r.wakeUps = static_cast<double>(wakeUps(&mainAfter) - before) / (ms / 1000.0);
    r.mainWakeUps = static_cast<double>(mainAfter - mainBefore) / (ms / 1000.0);
    if (out) *out = std::move(got);
    return r;
  }
  void stop() {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i) readFor(10);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      std::printf("(the program did not end on SIGTERM; killed)\n");
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    close(master);
    close(secretFd);
  }
};

void figure(const char* what, double value, const char* unit, const char* limit) {
  std::printf("%-52s %10.2f %-6s (limit %s)\n", what, value, unit, limit);
}

// CPU and wake-ups of an idle stretch; `wakeLimit` is the goal for all threads together.
void idleFigures(const std::string& where, const Pty::Idle& idle, const char* cpuLimit,
                 const char* wakeLimit) {
  figure(("CPU idle " + where).c_str(), idle.cpuPercent, "%", cpuLimit);
  figure(("CPU idle " + where + ", game thread").c_str(), idle.mainCpuPercent, "%", "-");
  figure(("wake-ups a second " + where + ", all threads").c_str(), idle.wakeUps, "/s", wakeLimit);
  figure(("wake-ups a second " + where + ", game thread").c_str(), idle.mainWakeUps, "/s", "-");
}

// The sound output of the programs started from here: ALSA's null device. Returns the folder of
// its configuration, for the caller to remove at the end.
std::filesystem::path useNullSoundDevice() {
  std::string dir = (std::filesystem::temp_directory_path() / "kalbosh-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return {};
  const std::string conf = dir + "/asound.conf";
  if (FILE* f = std::fopen(conf.c_str(), "w")) {
    std::fputs("pcm.!default { type null }\n", f);
    std::fclose(f);
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  }
  return dir;
}

// Bytes in each step of the colour ladder: the title's first frame, the game screen's first
// frame, and one letter typed in the guess field.
void ladderFigures(const char* self) {
  for (const char* step : {"palette", "24bit", "256", "16"}) {
    Pty t;
    t.colours = step;
    t.start(false, std::strcmp(step, "palette") == 0, self);
    std::string title;
    t.readUntil("\x1b[?2026l", 2000, &title);
    // From the clear that ends the start-up queries to the end of the first frame.
    const std::size_t clear = title.find("\x1b[2J");
    const std::size_t end = title.find("\x1b[?2026l");
    const double titleBytes = clear == std::string::npos || end == std::string::npos
                                  ? -1
                                  : static_cast<double>(end + 8 - (title.rfind("\x1b[", clear - 1)));
    t.readFor(1000);
    t.send("x");
    const std::string game = t.readUntilQuiet(300);
    std::string letter;
    t.send("q");
    t.readUntil("Q", 500, &letter);
    letter += t.readUntilQuiet(40);
    const std::string at = std::string(" (") + step + ")";
    figure(("bytes of the title's first frame" + at).c_str(), titleBytes, "bytes", "-");
    figure(("bytes of the game screen's first frame(s)" + at).c_str(), static_cast<double>(game.size()),
           "bytes", "10 KB");
    figure(("bytes for one letter typed" + at).c_str(), static_cast<double>(letter.size()), "bytes", "32");
    t.stop();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--win-child") == 0) winChild(false);
  if (argc == 2 && std::strcmp(argv[1], "--win-child-comfort") == 0) winChild(true);
  static char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const double measureMs = 5000;
  const std::filesystem::path soundDir = useNullSoundDevice();

  {
    Pty t;
    auto start = Clock::now();
    t.start(false, false, self);
    // The title is the first frame, large enough to come in synchronized output.
    t.readUntil("\x1b[?2026l", 2000);
    figure("start-up to the first frame of the title", msSince(start), "ms", "20 ms");
    t.readFor(1500);  // the sound thread goes to sleep after a second of silence
    idleFigures("on the title", t.idleFor(measureMs), "2 %", "4");
    t.send("\x1bOP");  // F1
    t.readFor(1000);
    idleFigures("on the FAQ screen", t.idleFor(measureMs), "2 %", "12");
    // A key after a still second, to the title and to the FAQ by turns: the first bytes of the
    // next screen come at the frame after the key, whether the program slept or paced meanwhile.
    std::vector<double> afterStill;
    for (int i = 0; i < 10; ++i) {
      t.readFor(1000 + 1.3 * i);  // the key falls at a different point of the frame each time
      auto sent = Clock::now();
      t.send(i % 2 == 0 ? "x" : "\x1bOP");
      std::string got;
      while (msSince(sent) < 500 && t.readSome(got, 1) == 0) {
      }
      afterStill.push_back(msSince(sent));
    }
    std::sort(afterStill.begin(), afterStill.end());
    figure("key after a still second to the next screen, median", afterStill[afterStill.size() / 2], "ms",
           "-");
    figure("key after a still second to the next screen, most", afterStill.back(), "ms", "-");
    t.send("x");  // back to the title
    t.readFor(1000);
    t.send("x");  // a game
    std::string game = t.readUntilQuiet(300);
    figure("bytes of the game screen's first frame(s)", static_cast<double>(game.size()), "bytes", "10 KB");
    idleFigures("in the guess field", t.idleFor(measureMs), "0.5 %", "4");
    std::vector<double> latencies;
    std::size_t letterBytes = 0;
    for (int i = 0; i < 40; ++i) {
      auto sent = Clock::now();
      t.send(i % 2 == 0 ? "q" : "\x7f");
      std::string got;
      t.readUntil(i % 2 == 0 ? "Q" : ".", 500, &got);
      latencies.push_back(msSince(sent));
      got += t.readUntilQuiet(40);
      if (i == 0) {
        letterBytes = got.size();
        std::string shown;
        for (unsigned char c : got)
          shown +=
              c < 32 ? "^" + std::string(1, static_cast<char>(c + 64)) : std::string(1, static_cast<char>(c));
        std::printf("(one letter: %s)\n", shown.c_str());
      }
    }
    std::sort(latencies.begin(), latencies.end());
    figure("bytes for one letter typed in the guess field", static_cast<double>(letterBytes), "bytes", "32");
    figure("key-to-screen latency, median of 40", latencies[latencies.size() / 2], "ms", "15 ms");
    t.stop();
  }

  // As on the PC, then with --reduced-flashing and --contrast-colours.
  for (auto [palette, comfort] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
    Pty t;
    t.start(true, palette, self, comfort);
    t.readFor(1500);
    char secret[16] = {};
    pollfd p{t.secretFd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0 || read(t.secretFd, secret, sizeof secret - 1) < 5) {
      std::printf("(the win run did not start)\n");
      t.stop();
      continue;
    }
    std::string word(secret, 5);
    t.send(word);
    t.readFor(500);
    t.send("\r");
    // The celebration's frames, tones and banner; then the prompt flickers until a key.
    t.readFor(20000);
    std::vector<std::size_t> chunks;
    std::string flicker;
    const Pty::Idle idle = t.idleFor(measureMs, &flicker, &chunks);
    std::size_t largest = chunks.empty() ? 0 : *std::max_element(chunks.begin(), chunks.end());
    const std::string how = std::string(palette ? "palette strategy" : "24-bit") +
                            (comfort ? ", reduced flashing, contrast" : "");
    idleFigures("on the win prompt (" + how + ")", idle, "2 %", "-");
    figure(("win prompt flicker: largest frame (" + how + ")").c_str(), static_cast<double>(largest), "bytes",
           palette ? "100 B" : "16 KB");
    figure(("win prompt flicker: frames in 5 s (" + how + ")").c_str(), static_cast<double>(chunks.size()),
           "", "-");
    t.stop();
  }
  ladderFigures(self);
  std::error_code ignored;
  std::filesystem::remove_all(soundDir, ignored);
  return 0;
}
