/*
 * Checks the picture file format from both sides. One test encodes a page and compares the bytes
 * at known offsets, one decodes an encoded page, and the rest hand-build files from header() and
 * withPayload() and feed them to the decoder. The rejected files run through one parameterised
 * test that looks for a fragment of the exception's message.
 */
#include "tools/picture_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalbosh {
namespace {

// The 16-bit fields go low byte first, so segment 0xB800 becomes 00 B8 and length 4000 (0x0FA0)
// becomes A0 0F.
std::vector<std::uint8_t> header(std::uint8_t kind, std::uint16_t segment, std::uint16_t offset,
                                 std::uint16_t length) {
  return {kind,
          static_cast<std::uint8_t>(segment & 0xFF),
          static_cast<std::uint8_t>(segment >> 8),
          static_cast<std::uint8_t>(offset & 0xFF),
          static_cast<std::uint8_t>(offset >> 8),
          static_cast<std::uint8_t>(length & 0xFF),
          static_cast<std::uint8_t>(length >> 8)};
}

// The payload size is independent of the length in the header, which lets a case make the two
// disagree. Byte i holds i * 13 modulo 256.
std::vector<std::uint8_t> withPayload(std::vector<std::uint8_t> bytes, std::size_t payload) {
  for (std::size_t i = 0; i < payload; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 13));
  return bytes;
}

TEST(PictureFile, EncodesAFullPageAtB800) {
  Picture p;
  p.cells[cellOffset(1, 1)] = 'K';
  p.cells[cellOffset(1, 1) + 1] = 0x1E;
  p.cells[cellOffset(2, 1)] = 219;
  p.cells[cellOffset(25, 80) + 1] = 0x8F;
  const auto bytes = encodePictureFile(p);
  ASSERT_EQ(bytes.size(), 4007u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 7),
            (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F}));
  EXPECT_EQ(bytes[7], 'K');
  EXPECT_EQ(bytes[8], 0x1E);
  EXPECT_EQ(bytes[7 + 160], 219);  // row 2, column 1
  EXPECT_EQ(bytes[4006], 0x8F);    // attribute of row 25, column 80
}

TEST(PictureFile, DecodesWhatItEncodes) {
  Picture p;
  // The i / 256 term moves the pattern on by one every 256 bytes, so data shifted by a multiple of
  // 256 would not compare equal.
  for (std::size_t i = 0; i < p.cells.size(); ++i) p.cells[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  EXPECT_EQ(decodePictureFile(encodePictureFile(p)).cells, p.cells);
}

// Segment times 16 plus offset: 0xB0000 + 0x8000 = 0xB8000, which is also 0xB800 * 16.
TEST(PictureFile, AcceptsAnotherSpellingOfThePageAddress) {
  // B000:8000 is the same address as B800:0000.
  const auto picture = decodePictureFile(withPayload(header(0xFD, 0xB000, 0x8000, 4000), 4000));
  EXPECT_EQ(picture.cells[1], 13);
}

struct BadFile {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* message;
  friend void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }
};

class PictureFileRejects : public ::testing::TestWithParam<BadFile> {};

TEST_P(PictureFileRejects, WithAClearMessage) {
  try {
    decodePictureFile(GetParam().bytes);
    FAIL() << "accepted";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Kind, address and length are each spoilt alone. The last two cases keep a good header and vary
// only the payload: 7 + 4001 gives the 4008 bytes reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFileRejects,
    ::testing::Values(
        BadFile{"Empty", {}, "0 bytes, shorter than the 7-byte header"},
        BadFile{"InsideTheHeader", {0xFD, 0x00, 0xB8, 0x00, 0x00}, "5 bytes, shorter than the 7-byte header"},
        BadFile{"WrongKind", withPayload(header(0x00, 0xB800, 0, 4000), 4000), "first byte 00, expected FD"},
        BadFile{"MonochromePage", withPayload(header(0xFD, 0xB000, 0, 4000), 4000), "addresses B000:0000"},
        BadFile{"OffsetIntoThePage", withPayload(header(0xFD, 0xB800, 160, 4000), 4000),
                "addresses B800:00A0"},
        BadFile{"OneRowOnly", withPayload(header(0xFD, 0xB800, 0, 160), 160),
                "gives 160 bytes, not the 4000"},
        BadFile{"TooLongForThePage", withPayload(header(0xFD, 0xB800, 0, 4001), 4001), "gives 4001 bytes"},
        BadFile{"EndsEarly", withPayload(header(0xFD, 0xB800, 0, 4000), 2000), "ends after 2000 of its 4000"},
        BadFile{"TrailingBytes", withPayload(header(0xFD, 0xB800, 0, 4000), 4001),
                "has 4008 bytes; a picture file has 4007"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace kalbosh
