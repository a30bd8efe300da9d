#include "hosts/window/window_endings.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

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
  // Xlib is SDL's, already loaded: the handler is set in that library, and nothing more is
  // linked in.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (const auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
    lastWords() = std::move(last);
    set(displayGone);
  }
  dlclose(xlib);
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
