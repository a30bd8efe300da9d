#pragma once
// The ways the window's program is ended from outside besides its close button, SIGINT and
// SIGTERM (which SDL turns into a quit): the X server going away, and a hangup (the terminal it
// was started from closed, the session ended). Each still lets the sitting end as a close does,
// so that a game left after a scored row counts as lost.

#include <functional>

namespace kalbosh {

// Where the window is on X11: `last` runs when the X server goes away (killed, the session
// over), on the thread that found it gone, and then the program ends with status 1. Without this
// Xlib ends the program by itself, with its own line. `last` must not touch the window.
void whenTheDisplayGoes(std::function<void()> last);

// A hangup ends the program as SIGTERM does, through SDL's quit. Call once SDL's video is up,
// since SDL puts its own handlers in place then.
void quitOnHangup();

}  // namespace kalbosh
