// The program in a browser page: one run after another, each started by the page.

#include <memory>

#include "console/text_console.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "platform/pictures/built_in_pictures.h"
#include "shell/run_shell.h"

namespace {
// The pictures are the copies built into the program: the page has no file system to read.
kalbosh::ConsoleOptions consoleOptions() {
  kalbosh::ConsoleOptions options = kalbosh::programConsoleOptions("the program itself");
  options.builtInPictures = kalbosh::builtInPictures();
  return options;
}
}  // namespace

int main() {
  kalbosh::pageOpen();
  for (;;) {
    auto host = std::make_unique<kalbosh::WebHost>(kalbosh::pageHeldClock(), kalbosh::pageFirstToneAt());
    kalbosh::TextConsole console(kalbosh::Ports{*host, *host, *host, *host, host.get()}, consoleOptions());
    try {
      kalbosh::runShell(console);
    } catch (const kalbosh::ProgramEnd&) {
    }
    kalbosh::pageWaitForPlayAgain();
  }
}
