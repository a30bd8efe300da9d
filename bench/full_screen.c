/* full-screen-peer: one full screen drawn the plain way a small terminal program draws its first
 * frame (the alternate screen, 25 rows of 80 cells centred in the window, each cell in 24-bit
 * colours of its own, inside synchronized output), then a wait for a key and the screen given
 * back. kalbosh-terminal-bench measures its start-up beside the game's. */
#include <stdio.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

static char frame[256 * 1024];

int main(void) {
  struct termios saved, raw;
  struct winsize ws = {25, 80, 0, 0};
  size_t n = 0;
  char key;
  int r, c;
  tcgetattr(0, &saved);
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  ioctl(1, TIOCGWINSZ, &ws);
  n += (size_t)sprintf(frame + n, "\x1b[?1049h\x1b[?25l\x1b[?2026h\x1b[2J");
  for (r = 0; r < 25; ++r) {
    n += (size_t)sprintf(frame + n, "\x1b[%d;%dH", (ws.ws_row - 25) / 2 + r + 1, (ws.ws_col - 80) / 2 + 1);
    for (c = 0; c < 80; ++c)
      n += (size_t)sprintf(frame + n, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm\xe2\x96\x91", (r * 10) % 256,
                           (c * 3) % 256, 170, (c * 7) % 256, 85, (r * 5) % 256);
  }
  n += (size_t)sprintf(frame + n, "\x1b[0m\x1b[?2026l");
  if (write(1, frame, n) != (ssize_t)n) return 1;
  if (read(0, &key, 1) < 0) return 1;
  if (write(1, "\x1b[?1049l\x1b[?25h", 14) != 14) return 1;
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
