// The program in a browser page: one run after another, each started by the page.

#include <cstdint>
#include <memory>
#include <optional>

#include "console/text_console.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_record.h"
#include "platform/pictures/built_in_pictures.h"
#include "shell/run_shell.h"

namespace {
// The pictures are the copies built into the program: the page has no file system to read.
kalbosh::ConsoleOptions consoleOptions() {
  return kalbosh::programConsoleOptions(kalbosh::builtInPictures());
}
}  // namespace

int main() {
  kalbosh::pageOpen();
  // A challenge link's word is the first game's of the page's first run only.
  std::optional<std::uint32_t> challenge = kalbosh::pageChallenge();
  for (;;) {
    auto host = std::make_unique<kalbosh::WebHost>(kalbosh::pageHeldClock(), kalbosh::pageFirstToneAt());
    auto record = std::make_unique<kalbosh::WebRecord>();
    kalbosh::TextConsole console(kalbosh::Ports{*host, *host, *host, *host, host.get(), record.get()},
                                 consoleOptions());
    if (challenge) console.presetNextReseed(*challenge);
    challenge.reset();
    try {
      kalbosh::runShell(console);
    } catch (const kalbosh::ProgramEnd&) {
    }
    kalbosh::pageWaitForPlayAgain();
  }
}
