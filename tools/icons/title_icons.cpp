// kalbosh-icons PICTURE_DIR OUT_DIR FILE:SIZE...: the game's icons, drawn at build time from the
// title screen as the program shows it when it first waits for a key, each FILE (a path in
// OUT_DIR, its folders made) a PNG of SIZE x SIZE: the site's icons and the desktop's hicolor
// icons.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "console/text_console.h"
#include "platform/files/output_file.h"
#include "platform/files/shown_name.h"
#include "platform/icons/title_icon.h"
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

int usage() {
  std::cerr << "usage: kalbosh-icons PICTURE_DIR OUT_DIR FILE:SIZE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  struct Icon {
    std::filesystem::path file;
    int size = 0;
  };
  std::vector<Icon> icons;
  for (int i = 3; i < argc; ++i) {
    const std::string wanted = argv[i];
    const std::size_t colon = wanted.rfind(':');
    if (colon == std::string::npos || colon == 0) return usage();
    int size = 0;
    try {
      size = std::stoi(wanted.substr(colon + 1));
    } catch (const std::exception&) {
      return usage();
    }
    if (size < 1 || size > 4096) return usage();
    icons.push_back({std::filesystem::path(argv[2]) / wanted.substr(0, colon), size});
  }

  TitleHost host;
  kalbosh::TextConsole console(kalbosh::Ports{host, host, host, host},
                               kalbosh::programConsoleOptions(argv[1]));
  try {
    kalbosh::runShell(console);
  } catch (const TitleShown&) {
  } catch (const kalbosh::ProgramEnd&) {
    std::cerr << "kalbosh-icons: the program ended before its title (no title picture in "
              << kalbosh::quotedText(argv[1]) << "?)\n";
    return 1;
  }
  kalbosh::Picture title{kalbosh::kRasterWidth, kalbosh::kRasterHeight,
                         std::vector<std::uint8_t>(kalbosh::kRasterBytes)};
  kalbosh::renderPage(console.view(), title.rgba.data());

  for (const Icon& wanted : icons) {
    const kalbosh::Picture icon = kalbosh::titleIcon(title, wanted.size);
    const std::vector<std::uint8_t> png = kalbosh::encodePng(icon.rgba.data(), icon.width, icon.height);
    std::error_code made;
    std::filesystem::create_directories(wanted.file.parent_path(), made);
    std::string error;
    if (!kalbosh::writeWholeFile(wanted.file, png, error)) {
      std::cerr << "kalbosh-icons: " << error << '\n';  // the name shown safely already
      return 1;
    }
  }
  return 0;
}
