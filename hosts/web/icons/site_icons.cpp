// kalbosh-site-icons PICTURE_DIR OUT_DIR: the site's icons (icon-192.png, icon-512.png and
// favicon.png, 32 px), drawn at build time from the title screen as the program shows it when it
// first waits for a key: the K of its banner, in the title's blue.

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <vector>

#include "console/text_console.h"
#include "hosts/web/icons/icon_image.h"
#include "platform/files/output_file.h"
#include "platform/raster/page_raster.h"
#include "platform/raster/png_encoder.h"
#include "shell/run_shell.h"

namespace {

struct TitleShown {};

// Ports that stop the program at its first wait for a key.
class TitleHost : public kalbosh::Display,
                  public kalbosh::KeySource,
                  public kalbosh::Speaker,
                  public kalbosh::Host {
 public:
  void present(const kalbosh::ScreenView&, kalbosh::Cycles) override {}
  void handBack(const kalbosh::ScreenView&) override {}
  void collect(kalbosh::Cycles, std::vector<kalbosh::PcKey>&) override {}
  void toneStarted(kalbosh::Cycles, std::uint16_t, std::uint16_t) override {}
  void stopped(kalbosh::Cycles, bool) override {}
  kalbosh::Cycles reached(kalbosh::Cycles) override { return ~kalbosh::Cycles{0}; }
  kalbosh::Cycles keyWanted(kalbosh::Cycles) override { throw TitleShown{}; }
  kalbosh::Cycles idle(kalbosh::Cycles, kalbosh::Cycles) override { throw TitleShown{}; }
  kalbosh::TimeOfDay timeOfDay(kalbosh::Cycles) override { return {12, 0, 0, 0}; }
};

// The banner's K: columns 3 to 12 and rows 3 to 9 of the title, its shadow included.
constexpr kalbosh::PixelBox kBannerK{2 * kalbosh::kGlyphWidth, 2 * kalbosh::kGlyphHeight,
                                     10 * kalbosh::kGlyphWidth, 7 * kalbosh::kGlyphHeight};
constexpr int kSquare = 128;  // 32, 192 and 512 are whole steps from it

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kalbosh-site-icons PICTURE_DIR OUT_DIR\n";
    return 2;
  }
  TitleHost host;
  kalbosh::TextConsole console(kalbosh::Ports{host, host, host, host},
                               kalbosh::programConsoleOptions(argv[1]));
  try {
    kalbosh::runShell(console);
  } catch (const TitleShown&) {
  } catch (const kalbosh::ProgramEnd&) {
    std::cerr << "kalbosh-site-icons: the program ended before its title (no title picture in " << argv[1]
              << "?)\n";
    return 1;
  }
  kalbosh::Picture title{kalbosh::kRasterWidth, kalbosh::kRasterHeight,
                         std::vector<std::uint8_t>(kalbosh::kRasterBytes)};
  kalbosh::renderPage(console.view(), title.rgba.data());
  // The blank cell left of the K gives the backdrop.
  const std::uint8_t* blank = &title.rgba[(kBannerK.y + 8) * kalbosh::kRasterStride + (kBannerK.x - 5) * 4];
  const std::uint8_t backdrop[4] = {blank[0], blank[1], blank[2], blank[3]};
  const kalbosh::Picture square = kalbosh::squareAround(title, kBannerK, kSquare, backdrop);

  const std::filesystem::path out = argv[2];
  for (const auto& [name, size] : std::array<std::pair<const char*, int>, 3>{
           {{"favicon.png", 32}, {"icon-192.png", 192}, {"icon-512.png", 512}}}) {
    const kalbosh::Picture icon = kalbosh::scaledSquare(square, size);
    const std::vector<std::uint8_t> png = kalbosh::encodePng(icon.rgba.data(), icon.width, icon.height);
    std::string error;
    if (!kalbosh::writeWholeFile(out / name, png, error)) {
      std::cerr << "kalbosh-site-icons: " << error << '\n';
      return 1;
    }
  }
  return 0;
}
