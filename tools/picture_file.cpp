/*
 * Turns a page into the bytes of a memory-image file and back, and moves those bytes to and from
 * disk. Encoding lays down the 7-byte header and then the cells. Decoding checks the header field
 * by field before it compares the total size, so a wrong header is reported ahead of a wrong
 * length. Reading from disk adds a folder check and a size cap and leaves the rest to the decoder.
 */
#include "tools/picture_file.h"

#include <sstream>

#include "platform/files/bounded_read.h"
#include "platform/files/output_file.h"

namespace kalbosh {

namespace {

// Low byte first: 00 B8 reads as B800. The caller makes sure that at + 1 lies inside b.
std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void putWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Taking the value as unsigned makes a byte print as digits; as a uint8_t the stream would write
// it as a character.
std::string hex(unsigned value, int digits) {
  std::ostringstream s;
  s << std::uppercase << std::hex;
  s.width(digits);
  s.fill('0');
  s << value;
  return s.str();
}

}  // namespace

std::vector<std::uint8_t> encodePictureFile(const Picture& picture) {
  std::vector<std::uint8_t> out;
  out.reserve(kPictureFileBytes);
  out.push_back(kMemoryImageKind);
  putWord(out, kColourTextSegment);
  putWord(out, 0);
  putWord(out, static_cast<std::uint16_t>(kPageBytes));
  out.insert(out.end(), picture.cells.begin(), picture.cells.end());
  return out;
}

Picture decodePictureFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMemoryImageHeaderBytes)
    throw PictureError("not a picture: " + std::to_string(bytes.size()) +
                       " bytes, shorter than the 7-byte header");
  if (bytes[0] != kMemoryImageKind)
    throw PictureError("not a memory-image file: first byte " + hex(bytes[0], 2) + ", expected FD");
  const std::uint16_t segment = word(bytes, 1);
  const std::uint16_t offset = word(bytes, 3);
  const std::uint16_t length = word(bytes, 5);
  // Segment and offset are judged by the address they add up to, so B000:8000 passes as well as
  // B800:0000.
  const std::uint32_t address = segment * 16u + offset;
  if (address != kColourTextBase)
    throw PictureError("the header addresses " + hex(segment, 4) + ":" + hex(offset, 4) +
                       ", not the text page at B800:0000");
  if (length != kPageBytes)
    throw PictureError("the header gives " + std::to_string(length) + " bytes, not the 4000 of a full page");
  if (bytes.size() < kPictureFileBytes)
    throw PictureError("the file ends after " + std::to_string(bytes.size() - kMemoryImageHeaderBytes) +
                       " of its 4000 picture bytes");
  if (bytes.size() > kPictureFileBytes)
    throw PictureError("the file has " + std::to_string(bytes.size()) + " bytes; a picture file has 4007");
  Picture picture;
  std::copy(bytes.begin() + kMemoryImageHeaderBytes, bytes.end(), picture.cells.begin());
  return picture;
}

Picture readPictureFile(const std::filesystem::path& path) {
  std::error_code ec;
  // With the error code a missing path gives false instead of a filesystem exception, and the read
  // below reports it.
  if (std::filesystem::is_directory(path, ec)) throw PictureError("is a folder, not a picture file");
  // One byte more than a picture file has tells a longer file from a picture file.
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!readFileUpTo(path, kPictureFileBytes + 1, bytes, error)) throw PictureFileUnreadable(error);
  if (bytes.size() <= kPictureFileBytes) return decodePictureFile(bytes);
  // Cut to 4007 bytes, the data passes both size checks, so only a bad header can throw here; with
  // a sound one the result is dropped and the next line reports the size.
  decodePictureFile(std::span(bytes).first(kPictureFileBytes));  // what is wrong with the header first
  throw PictureError("the file has more than 4007 bytes; a picture file has 4007");
}

bool writePictureFile(const std::filesystem::path& path, const Picture& picture, std::string& error) {
  return writeWholeFile(path, encodePictureFile(picture), error);
}

}  // namespace kalbosh
