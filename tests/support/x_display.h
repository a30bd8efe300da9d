#pragma once
// What the window's tests drive it with: an X server of their own (Xvfb on a free display,
// stopped at the end, also when a test fails), a window manager on it where a test wants one,
// the window program started on it, its keys sent with xdotool and its pixels taken with
// ImageMagick's import.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/shell_command.h"
#include "tests/support/wait_for.h"

namespace kalbosh::testing {

// Long enough for a loaded machine: the waits are for a state, never for a time.
inline constexpr std::chrono::milliseconds kWindowPatience{60'000};

// An Xvfb server on the first free display; nothing when Xvfb does not start.
class XServer {
 public:
  XServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]),
                        screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      // -noreset: a server resets as its last client leaves, and a program that connects during the
      // reset is refused; the tests' own probes (xdotool looking for the window) come and go.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&p, 1, static_cast<int>(kWindowPatience.count())) > 0 &&
           read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Ends the server, as a session's end does to its clients.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // ":N", empty when the server did not start.
  const std::string& display() const { return display_; }
  // A command run with this server as the display.
  CommandOutcome run(const std::string& command) const {
    return runIn(".", "export DISPLAY=" + display_ + "; " + command);
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// What a window program is started with under `x`: that server as its display and no other,
// SDL's driver chosen by the program, SDL's silent audio, and `leakOptions` for the sanitizer's
// leak check.
inline std::vector<std::pair<std::string, std::string>> windowEnvironment(const XServer& x,
                                                                          const std::string& leakOptions) {
  return {{"DISPLAY", x.display()},
          {"WAYLAND_DISPLAY", ""},
          {"SDL_VIDEODRIVER", ""},
          {"SDL_AUDIODRIVER", "dummy"},
          {"LSAN_OPTIONS", leakOptions}};
}

// Openbox managing the windows of `x`, as on a desktop (full screen, restoring the size after
// it), with a configuration of its own from `dir` rather than the user's; stopped at the end.
// Nothing runs when it did not start or never came to manage the screen.
class WindowManager {
 public:
  WindowManager(const XServer& x, const std::filesystem::path& dir) {
    const std::filesystem::path home = dir / "window-manager";
    std::filesystem::create_directories(home / "config");
    const std::string config = (home / "config" / "rc.xml").string();
    // An empty configuration: openbox's defaults, which bind no key and keep no margin.
    if (FILE* f = std::fopen(config.c_str(), "w")) {
      std::fputs("<openbox_config xmlns=\"http://openbox.org/3.4/rc\"></openbox_config>\n", f);
      std::fclose(f);
    }
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      setenv("DISPLAY", x.display().c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);  // its log
      execlp("openbox", "openbox", "--sm-disable", "--config-file", config.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Managing once it has told the clients the screen's desktops (an EWMH property of the root).
    ready_ = pid_ > 0 &&
             waitFor([&] { return ended() || x.run("xdotool get_num_desktops >/dev/null 2>&1").status == 0; },
                     kWindowPatience) &&
             !ended();
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool managing() const { return ready_; }

 private:
  bool ended() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
  }

  pid_t pid_ = -1;
  bool ready_ = false;
};

// A program started with its standard error kept in a file, killed at the end if it still runs.
class Started {
 public:
  Started(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
          const std::vector<std::pair<std::string, std::string>>& environment,
          const std::filesystem::path& errors) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      for (const auto& [name, value] : environment) {
        if (value.empty())
          unsetenv(name.c_str());
        else
          setenv(name.c_str(), value.c_str(), 1);
      }
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      argv.reserve(arguments.size() + 1);
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Started() {
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once it has ended, within the patience; nothing while it runs.
  std::optional<int> status() {
    if (status_ || pid_ <= 0) return status_;
    waitFor(
        [&] {
          int s = 0;
          if (waitpid(pid_, &s, WNOHANG) != pid_) return false;
          status_ = s;
          return true;
        },
        kWindowPatience);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The id of the window titled "Kalbosh", once it is shown; empty when none comes.
inline std::string kalboshWindow(const XServer& x) {
  std::string id;
  waitFor(
      [&] {
        const CommandOutcome found = x.run("xdotool search --onlyvisible --name '^Kalbosh$' 2>/dev/null");
        id = found.out.substr(0, found.out.find('\n'));
        return !id.empty();
      },
      kWindowPatience, std::chrono::milliseconds(100));
  return id;
}

// The window's pixels, RGB rows top first.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

inline Shot shotOf(const XServer& x, const std::string& window, const std::filesystem::path& file) {
  Shot shot;
  const CommandOutcome size = x.run("import -window " + window + " -depth 8 rgb:" + quoted(file) +
                                    " && xdotool getwindowgeometry " + window);
  const std::size_t at = size.out.find("Geometry: ");
  if (size.status != 0 || at == std::string::npos) return shot;
  if (std::sscanf(size.out.c_str() + at, "Geometry: %dx%d", &shot.width, &shot.height) != 2) return shot;
  const std::string bytes = readFile(file);
  if (bytes.size() != static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3) {
    shot.width = shot.height = 0;  // resized between the two
    return shot;
  }
  shot.rgb.assign(bytes.begin(), bytes.end());
  return shot;
}

// Keys through the X server's test extension, as a keyboard gives them, to the focused window.
inline bool sendKeys(const XServer& x, const std::string& window, const std::string& xdotoolArguments) {
  return x.run("xdotool windowfocus --sync " + window + " " + xdotoolArguments).status == 0;
}

}  // namespace kalbosh::testing
