/*
 * Checks the PNG encoder from its checksums up to whole files. Generated images are encoded,
 * written to a temporary directory and read back by the decoder of the test support, whose size
 * and colours must match the input. A last test puts a bound on the size of a flat image.
 */
#include "platform/raster/png_encoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "tests/support/png_decode.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

TEST(PngChecks, KnownValues) {
  const std::string text = "123456789";
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  EXPECT_EQ(crc32(p, text.size()), 0xCBF43926u);
  EXPECT_EQ(adler32(p, text.size()), 0x091E01DEu);
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(adler32(reinterpret_cast<const std::uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
  // Continuing a CRC over two parts gives the CRC of the whole.
  EXPECT_EQ(crc32(p + 4, 5, crc32(p, 4)), 0xCBF43926u);
}

// Images that reach the encoder's paths: single pixels, long runs (matches of 258 at distance
// 3 and of a whole row), noise (literals only), and repeats further than the 32 KB window.
std::vector<std::uint8_t> image(const std::string& kind, int width, int height) {
  // Filling with 255 makes the pixels opaque; the kinds below set only the three colour bytes.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y * width + x)) * 4];
      if (kind == "noise") {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(random());
      } else if (kind == "stripes") {
        p[0] = static_cast<std::uint8_t>(y * 3), p[1] = static_cast<std::uint8_t>(x / 9 * 40), p[2] = 85;
      } else if (kind == "far repeats") {
        // Five bands of 37 rows repeat after 185 rows, which at 300 pixels a row is far more than
        // 32 KB.
        const int band = (y / 37) % 5;
        p[0] = static_cast<std::uint8_t>(band * 50), p[1] = static_cast<std::uint8_t>((x * 7 + band) % 251),
        p[2] = 0;
      } else {
        // Any other kind, such as "flat", is one colour throughout.
        p[0] = 12, p[1] = 34, p[2] = 56;
      }
    }
  return rgba;
}

TEST(PngEncoder, AnIndependentDecoderReadsBackEveryPixel) {
  struct Case {
    std::string kind;
    int width, height;
  };
  testing::TempDir dir;
  for (const Case& c : {Case{"flat", 1, 1}, Case{"flat", 720, 400}, Case{"stripes", 720, 400},
                        Case{"noise", 97, 61}, Case{"far repeats", 300, 400}, Case{"noise", 2, 300}}) {
    const std::vector<std::uint8_t> rgba = image(c.kind, c.width, c.height);
    const std::vector<std::uint8_t> png = encodePng(rgba.data(), c.width, c.height);
    const auto file = dir / "image.png";
    // The temporary stream closes at the end of this statement, so the decoder finds the file
    // complete.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const testing::DecodedPng decoded = testing::decodePng(file);
    SCOPED_TRACE(c.kind + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    // Compares colours without alpha, and inside EXPECT_TRUE, so a failure doesn't print both
    // images.
    EXPECT_TRUE(decoded.rgb == testing::rgbOf(rgba.data(), rgba.size() / 4));
  }
}

TEST(PngEncoder, CompressesAFlatScreen) {
  const std::vector<std::uint8_t> rgba = image("flat", 720, 400);
  EXPECT_LT(encodePng(rgba.data(), 720, 400).size(), 20000u) << "of 864 400 bytes of pixels";
}

}  // namespace
}  // namespace kalbosh
