#pragma once
// Icons from the title screen's pixels: a square cut around a part of the screen, scaled to each
// icon's size by whole steps, so that the pixel art stays crisp.

#include <cstdint>
#include <vector>

namespace kalbosh {

// Pixels as RGBA bytes, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// A `side` x `side` square of `backdrop`'s colour with the `part` of `source` in its middle.
Picture squareAround(const Picture& source, PixelBox part, int side, const std::uint8_t (&backdrop)[4]);

// Each pixel as a `factor` x `factor` block.
Picture enlarged(const Picture& picture, int factor);

// Each `factor` x `factor` block as one pixel of the blocks' mean colour (rounded); the size must
// be a multiple of `factor`.
Picture reduced(const Picture& picture, int factor);

// A square picture scaled to `size` x `size`: enlarged by blocks, then reduced by means, each by
// the smallest whole factor the ratio of the sizes allows.
Picture scaledSquare(const Picture& square, int size);

}  // namespace kalbosh
