/*
 * Finds out whether a window manager serves an SDL window's X server, calling Xlib through
 * pointers looked up by name. The check answers true wherever it cannot ask, and false only after
 * asking the server. No state is kept between calls.
 */
#include "hosts/window/x11_desktop.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace kalbosh {
namespace {

template <typename Function>
Function xlib(const char* name) {
  return reinterpret_cast<Function>(xlibFunction(name));
}

}  // namespace

void* xlibFunction(const char* name) {
  // RTLD_NOLOAD finds only a library already in the process, yet still takes a reference, which
  // dlclose gives back.
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* found = dlsym(library, name);
  dlclose(library);  // SDL keeps it loaded
  return found;
}

bool windowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to choose the struct's layout, so it is set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // decltype uses only the declaration, leaving no symbol to link.
  const auto internAtom = xlib<decltype(&XInternAtom)>("XInternAtom");
  const auto rootOf = xlib<decltype(&XDefaultRootWindow)>("XDefaultRootWindow");
  const auto property = xlib<decltype(&XGetWindowProperty)>("XGetWindowProperty");
  const auto release = xlib<decltype(&XFree)>("XFree");
  if (!internAtom || !rootOf || !property || !release) return true;
  Display* display = info.info.x11.display;
  // An EWMH window manager names its check window in this property of the root while it runs.
  const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", 1);
  if (check == 0) return false;
  constexpr Atom kWindowType = 33;  // XA_WINDOW
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns 0, with type None, hence the checks on type and count.
  const bool named = property(display, rootOf(display), check, 0, 1, 0, kWindowType, &type, &format, &count,
                              &after, &data) == 0 &&
                     type == kWindowType && count == 1;
  if (data) release(data);
  return named;
}

}  // namespace kalbosh
