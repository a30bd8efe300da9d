// The program in a browser page: one run after another, each started by the page.

#include <memory>

#include "console/text_console.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "shell/run_shell.h"

int main() {
  kalbosh::pageOpen();
  for (;;) {
    auto host = std::make_unique<kalbosh::WebHost>(kalbosh::pageHeldClock(), kalbosh::pageFirstToneAt());
    kalbosh::TextConsole console(kalbosh::Ports{*host, *host, *host, *host, host.get()},
                                 kalbosh::programConsoleOptions("/pictures"));
    try {
      kalbosh::runShell(console);
    } catch (const kalbosh::ProgramEnd&) {
    }
    kalbosh::pageWaitForPlayAgain();
  }
}
