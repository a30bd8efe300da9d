/*
 * Draws a screen view into a temporary RGBA buffer of the whole page, encodes that as a PNG in
 * memory, and hands the finished bytes to the file writer.
 */
#include "platform/raster/screen_png.h"

#include "platform/files/output_file.h"
#include "platform/raster/page_raster.h"
#include "platform/raster/png_encoder.h"

namespace kalbosh {

std::vector<std::uint8_t> screenPng(const ScreenView& view) {
  std::vector<std::uint8_t> rgba(kRasterBytes);
  renderPage(view, rgba.data());
  return encodePng(rgba.data(), kRasterWidth, kRasterHeight);
}

bool writeScreenPng(const std::filesystem::path& path, const ScreenView& view, std::string& error) {
  return writeWholeFile(path, screenPng(view), error);
}

}  // namespace kalbosh
