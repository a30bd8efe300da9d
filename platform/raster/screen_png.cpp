#include "platform/raster/screen_png.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/raster/page_raster.h"
#include "platform/raster/png_encoder.h"

namespace kalbosh {

std::vector<std::uint8_t> screenPng(const ScreenView& view) {
  std::vector<std::uint8_t> rgba(kRasterBytes);
  renderPage(view, rgba.data());
  return encodePng(rgba.data(), kRasterWidth, kRasterHeight);
}

bool writeScreenPng(const std::filesystem::path& path, const ScreenView& view, std::string& error) {
  const std::vector<std::uint8_t> png = screenPng(view);
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (out) out.close();
  if (!out) {
    error = path.string() + ": " + (errno ? std::strerror(errno) : "cannot write it");
    return false;
  }
  return true;
}

}  // namespace kalbosh
