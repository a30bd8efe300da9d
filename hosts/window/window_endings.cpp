#include "hosts/window/window_endings.h"

#include <SDL.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "hosts/window/x11_desktop.h"

namespace kalbosh {
namespace {

std::function<void()>& lastWords() {
  static std::function<void()> last;
  return last;
}

// Xlib calls this when the connection breaks, and ends the program itself if it returns.
int displayGone(void* /*display*/) {
  if (const std::function<void()>& last = lastWords(); last) last();
  std::_Exit(1);
}

void hangUp(int /*signal*/) { std::raise(SIGTERM); }

}  // namespace

void whenTheDisplayGoes(std::function<void()> last) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string(driver) != "x11") return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (const auto set = reinterpret_cast<SetIoErrorHandler>(xlibFunction("XSetIOErrorHandler"))) {
    lastWords() = std::move(last);
    set(displayGone);
  }
}

void quitOnHangup() {
  // A hangup ignored from the start (nohup) stays ignored.
  struct sigaction was {};
  if (sigaction(SIGHUP, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = hangUp;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace kalbosh
