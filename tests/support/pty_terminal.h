#pragma once
// The terminal program on a pseudo-terminal, with a small shell of the test's own between: it puts
// the program in a foreground job of its own, as a login shell would (so that it may stop), and
// reports every wait status the program gives it. The test plays the terminal on the master.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalbosh::testing {

// The settings a program may change, compared field by field.
inline bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct PtyOptions {
  bool nonBlocking = false;  // the tty's file description left O_NONBLOCK by someone before
  bool kitty = false;        // answer the kitty keyboard query
  bool palette = false;      // answer the palette query, as xterm, VTE and kitty do
  bool echoColour = false;   // report back the colours set (DECRQSS of SGR), a 24-bit one among them
  bool attributes = true;    // answer the device attributes query; off, the test answers as it likes
  // Set in the program's environment besides TERM.
  std::vector<std::pair<std::string, std::string>> environment{};
  std::vector<std::string> arguments{};  // given to the program after its name
  std::string program = KALBOSH_TERMINAL_BIN;
  std::string folder = KALBOSH_PICTURE_DIR;  // where it starts
  unsigned short rows = 30, columns = 100;   // the terminal's size
};

class PtyTerminal {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr unsigned short kRows = 30, kColumns = 100;

  explicit PtyTerminal(PtyOptions options = {}) : options_(std::move(options)) {
    winsize ws{options_.rows, options_.columns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    tcgetattr(slave_, &before_);
    int status[2];
    if (pipe(status) != 0) return;
    shell_ = fork();
    if (shell_ == 0) {
      close(status[0]);
      close(master_);
      runShell(status[1]);
    }
    close(status[1]);
    status_ = status[0];
    fcntl(master_, F_SETFL, O_NONBLOCK);
    int pid = 0;
    if (readStatus(pid, Clock::now() + std::chrono::seconds(10))) pid_ = pid;
  }

  ~PtyTerminal() {
    if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
    if (pid_ > 0 && stopped_) kill(pid_, SIGCONT);
    close(master_);
    close(slave_);
    if (probe_ >= 0) close(probe_);
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    close(status_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t pid() const { return pid_; }
  const termios& settingsBefore() const { return before_; }
  termios settingsNow() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  // The flags of the terminal's open file description, which the program shares with the test.
  int descriptionFlags() const { return fcntl(slave_, F_GETFL); }
  // Everything the program wrote that the test has read.
  const std::string& output() const { return output_; }
  // What came after the last occurrence of `marker`, or nothing when it never came.
  std::string after(std::string_view marker) const {
    std::size_t at = output_.rfind(marker);
    return at == std::string::npos ? std::string() : output_.substr(at + marker.size());
  }

  void type(std::string_view bytes) { [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size()); }
  void resize(unsigned short rows, unsigned short columns) {
    winsize ws{rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Reads (and answers the program's queries) until `done` holds or the time is up.
  bool readUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() >= end) return false;
      readSome(50);
    }
    return true;
  }
  bool readUntilShown(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const std::size_t from = output_.size();
    return readUntil([&] { return output_.find(text, from) != std::string::npos; }, limit);
  }
  // Reads for `span` as a terminal keeps reading; the size of every read goes to `reads`.
  void readFor(std::chrono::milliseconds span, std::vector<std::size_t>* reads = nullptr) {
    const auto end = Clock::now() + span;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      const std::size_t before = output_.size();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
      if (readSome(static_cast<int>(std::max<std::int64_t>(1, left))) && reads)
        reads->push_back(output_.size() - before);
    }
  }
  // Reads until nothing has come for `quiet`, or `limit` has passed.
  void readUntilQuiet(std::chrono::milliseconds quiet,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = Clock::now() + limit;
    auto last = Clock::now();
    while (Clock::now() - last < quiet && Clock::now() < end)
      if (readSome(1)) last = Clock::now();
  }

  // Stops reading and fills the pty to the brim (with NUL bytes, which terminals ignore; smaller
  // and smaller writes, for a pty may refuse a big write while a few bytes still fit), then asks
  // for a repaint: the program is left with a frame that nothing takes.
  bool stall() {
    if (probe_ < 0) probe_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const std::string nothing(1024, '\0');
    const auto end = Clock::now() + std::chrono::seconds(60);
    for (int refused = 0; refused < 3;) {
      if (Clock::now() >= end) return false;
      bool took = false;
      for (std::size_t size : {std::size_t{1024}, std::size_t{64}, std::size_t{1}}) {
        while (write(probe_, nothing.data(), size) > 0) took = true;
        if (errno != EAGAIN) return false;
      }
      refused = took ? 0 : refused + 1;
      usleep(100'000);  // the pty may yet move some into the master's side
    }
    resize(kRows - 2, kColumns - 8);
    return true;
  }

  // The next wait status the program gave its shell (exit, death, stop, continue), if one comes in time.
  std::optional<int> nextStatus(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    int status = 0;
    if (!readStatus(status, Clock::now() + limit)) return std::nullopt;
    if (WIFEXITED(status) || WIFSIGNALED(status)) ended_ = true;
    stopped_ = WIFSTOPPED(status);
    return status;
  }
  // Reads on while waiting for the status, as a terminal keeps reading.
  std::optional<int> nextStatusReading(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      readSome(20);
      if (auto s = nextStatus(std::chrono::milliseconds(20))) {
        while (readSome(100)) {
        }  // the rest of what it wrote before it stopped or ended
        return s;
      }
    }
    return std::nullopt;
  }

 private:
  // The shell: a session on the pty, the program a job of its own in the foreground.
  [[noreturn]] void runShell(int report) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    signal(SIGTTOU, SIG_IGN);
    pid_t child = fork();
    if (child == 0) {
      setpgid(0, 0);
      tcsetpgrp(slave_, getpid());
      signal(SIGTTOU, SIG_DFL);
      for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
      close(slave_);
      close(report);
      if (options_.nonBlocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
      if (chdir(options_.folder.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");           // the terminal running the tests is none of this one's affair
      setenv("LC_ALL", "C.UTF-8", 1);  // the page in its own glyphs, whatever the locale of the tests
      for (const auto& [name, value] : options_.environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{options_.program.data()};
      for (std::string& argument : options_.arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(options_.program.c_str(), argv.data());
      _exit(127);
    }
    setpgid(child, child);
    tcsetpgrp(slave_, child);
    int pid = child;
    [[maybe_unused]] auto n = write(report, &pid, sizeof pid);
    for (;;) {
      int status = 0;
      if (waitpid(child, &status, WUNTRACED | WCONTINUED) < 0) _exit(0);
      n = write(report, &status, sizeof status);
      if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
    }
  }

  bool readStatus(int& value, Clock::time_point end) {
    char* into = reinterpret_cast<char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{status_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      ssize_t n = read(status_, into + got, sizeof value - got);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads what comes within `waitMs`; false when nothing came.
  bool readSome(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    char buf[65536];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    const std::size_t from = output_.size() > 16 ? output_.size() - 16 : 0;
    output_.append(buf, static_cast<std::size_t>(n));
    // The start-up queries: the device attributes (always answered), the kitty keyboard flags.
    const std::string_view fresh = std::string_view(output_).substr(from);
    if (options_.kitty && fresh.find("\x1b[?u") != std::string_view::npos && !answeredKitty_) {
      answeredKitty_ = true;
      type("\x1b[?0u");
    }
    if (options_.palette && fresh.find("\x1b]4;0;?") != std::string_view::npos && !answeredPalette_) {
      answeredPalette_ = true;
      type("\x1b]4;0;rgb:0000/0000/0000\x1b\\");
    }
    if (options_.echoColour && fresh.find("\x1bP$qm") != std::string_view::npos && !answeredColour_) {
      answeredColour_ = true;
      type("\x1bP1$r0;48:2::1:2:3m\x1b\\");
    }
    if (options_.attributes && fresh.find("\x1b[c") != std::string_view::npos && !answeredAttributes_) {
      answeredAttributes_ = true;
      type("\x1b[?62;22c");
    }
    return true;
  }

  PtyOptions options_;
  int master_ = -1, slave_ = -1, status_ = -1, probe_ = -1;
  pid_t shell_ = -1, pid_ = -1;
  termios before_{};
  std::string output_;
  bool ended_ = false, stopped_ = false;
  bool answeredKitty_ = false, answeredPalette_ = false, answeredColour_ = false, answeredAttributes_ = false;
};

}  // namespace kalbosh::testing
