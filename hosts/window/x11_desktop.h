#pragma once
// What the window asks of X11 that SDL does not tell: whether a window manager runs there (one
// that grants full screen), and Xlib's own functions for the program's end when the X server
// goes away. Xlib is reached in the library SDL loaded, so the program links nothing more; where
// the window is not on X11 none of it applies.

#include <SDL.h>

namespace kalbosh {

// Whether a window manager runs on the window's X server (an EWMH one, as every desktop's is);
// true where the window is not on X11 or it cannot be told, so that full screen stays SDL's.
bool windowManagerRuns(SDL_Window* window);

// A function of the Xlib that SDL loaded, by name; null where none is loaded.
void* xlibFunction(const char* name);

}  // namespace kalbosh
