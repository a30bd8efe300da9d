#include "platform/icons/icon_image.h"

#include <algorithm>
#include <numeric>

namespace kalbosh {

Picture squareAround(const Picture& source, PixelBox part, int side, const std::uint8_t (&backdrop)[4]) {
  Picture out{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4)};
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::copy(backdrop, backdrop + 4, &out.rgba[i]);
  const int left = (side - part.width) / 2, top = (side - part.height) / 2;
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      const int sx = part.x + x, sy = part.y + y, dx = left + x, dy = top + y;
      if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
      if (dx < 0 || dy < 0 || dx >= side || dy >= side) continue;
      const std::uint8_t* from = &source.rgba[(static_cast<std::size_t>(sy) * source.width + sx) * 4];
      std::copy(from, from + 4, &out.rgba[(static_cast<std::size_t>(dy) * side + dx) * 4]);
    }
  }
  return out;
}

Picture enlarged(const Picture& picture, int factor) {
  Picture out{picture.width * factor, picture.height * factor, {}};
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* from =
          &picture.rgba[(static_cast<std::size_t>(y / factor) * picture.width + x / factor) * 4];
      std::copy(from, from + 4, &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4]);
    }
  }
  return out;
}

Picture reduced(const Picture& picture, int factor) {
  Picture out{picture.width / factor, picture.height / factor, {}};
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  const int area = factor * factor;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        int sum = 0;
        for (int by = 0; by < factor; ++by)
          for (int bx = 0; bx < factor; ++bx)
            sum +=
                picture
                    .rgba[(static_cast<std::size_t>(y * factor + by) * picture.width + x * factor + bx) * 4 +
                          channel];
        out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + channel] =
            static_cast<std::uint8_t>((sum + area / 2) / area);
      }
    }
  }
  return out;
}

Picture scaledSquare(const Picture& square, int size) {
  const int common = std::gcd(square.width, size);
  const int up = size / common, down = square.width / common;
  const Picture big = up > 1 ? enlarged(square, up) : square;
  return down > 1 ? reduced(big, down) : big;
}

}  // namespace kalbosh
