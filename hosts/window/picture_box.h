#pragma once
// Where the page's 720x400 pixels go in a window, and how they are scaled there: in the PC
// monitor's proportions (4:3) or with square pixels (9:5), as large as the window holds,
// centred; first enlarged by a whole factor on each axis with nearest neighbour, the largest
// not above the box, then smoothly to the box ("sharp bilinear"). Pure arithmetic.

namespace kalbosh {

enum class PixelShape { monitor, square };

struct PictureBox {
  int x = 0, y = 0, width = 0, height = 0;  // in the window's drawable pixels
  int scaleX = 1, scaleY = 1;               // the whole-factor enlargement before the smooth one
};

// The box in a drawable of `width` x `height` pixels.
PictureBox pictureBoxIn(int width, int height, PixelShape shape);

// The first window size, in the desktop's units: the largest whole multiple of the picture
// (in height: 400, 800, ... lines) that fits `width` x `height`; where none beyond the first
// fits, 720 pixels wide (720x540 in the monitor's proportions, 720x400 with square pixels); where
// not even that fits, the largest box of the shape that does.
struct WindowSize {
  int width = 0, height = 0;
};
WindowSize firstWindowSize(int width, int height, PixelShape shape);

}  // namespace kalbosh
