/*
 * Cuts a square out of an RGBA picture and scales it by whole factors. scaledSquare works out the
 * two factors and passes the square through enlarged, then reduced; that order makes the size in
 * between divisible by the second factor. The functions share no state: they read their source and
 * return a new picture.
 */
#include "platform/icons/icon_image.h"

#include <algorithm>
#include <numeric>

namespace kalbosh {

namespace {

// The offset of pixel (x, y) in RGBA bytes of a picture `width` pixels wide.
std::size_t offset(int x, int y, int width) {
  // The casts come first, so the products are made in std::size_t, not int. Pixel (3, 2) at width
  // 10 starts at byte (2 x 10 + 3) x 4 = 92.
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
}

Picture blank(int width, int height) {
  return {width, height, std::vector<std::uint8_t>(offset(0, height, width))};
}

}  // namespace

Picture squareAround(const Picture& source, PixelBox part, int side, const std::uint8_t (&backdrop)[4]) {
  Picture out = blank(side, side);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::copy(backdrop, backdrop + 4, &out.rgba[i]);
  // A part larger than the square gives a negative margin and is cropped about its middle by the
  // second test below; where the part leaves the source, the first test keeps the backdrop.
  const int left = (side - part.width) / 2, top = (side - part.height) / 2;
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      const int sx = part.x + x, sy = part.y + y, dx = left + x, dy = top + y;
      if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
      if (dx < 0 || dy < 0 || dx >= side || dy >= side) continue;
      const std::uint8_t* from = &source.rgba[offset(sx, sy, source.width)];
      std::copy(from, from + 4, &out.rgba[offset(dx, dy, side)]);
    }
  }
  return out;
}

Picture enlarged(const Picture& picture, int factor) {
  Picture out = blank(picture.width * factor, picture.height * factor);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* from = &picture.rgba[offset(x / factor, y / factor, picture.width)];
      std::copy(from, from + 4, &out.rgba[offset(x, y, out.width)]);
    }
  }
  return out;
}

Picture reduced(const Picture& picture, int factor) {
  Picture out = blank(picture.width / factor, picture.height / factor);
  const int area = factor * factor;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      for (std::size_t channel = 0; channel < 4; ++channel) {
        int sum = 0;
        for (int by = 0; by < factor; ++by)
          for (int bx = 0; bx < factor; ++bx)
            sum += picture.rgba[offset(x * factor + bx, y * factor + by, picture.width) + channel];
        // Half the area is added so that the division rounds to nearest: with factor 2, a sum of 6
        // gives (6 + 2) / 4 = 2.
        out.rgba[offset(x, y, out.width) + channel] = static_cast<std::uint8_t>((sum + area / 2) / area);
      }
    }
  }
  return out;
}

Picture scaledSquare(const Picture& square, int size) {
  // From 128 to 48 the common divisor is 16, so up is 3 and down is 8: 128 x 3 = 384, then 384 / 8
  // = 48.
  const int common = std::gcd(square.width, size);
  const int up = size / common, down = square.width / common;
  const Picture big = up > 1 ? enlarged(square, up) : square;
  return down > 1 ? reduced(big, down) : big;
}

}  // namespace kalbosh
