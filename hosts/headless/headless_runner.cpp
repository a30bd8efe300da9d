#include "hosts/headless/headless_runner.h"

#include <iostream>
#include <iterator>
#include <sstream>

#include "hosts/headless/headless_host.h"
#include "platform/audio/wav_file.h"
#include "shell/run_shell.h"

namespace kalbosh {

int runHeadlessScript(std::istream& script, std::ostream& out, std::ostream& err,
                      const std::filesystem::path& directory, ComfortOptions comfort) {
  const std::string text{std::istreambuf_iterator<char>(script), std::istreambuf_iterator<char>()};
  std::optional<ScriptError> problem;
  std::vector<ScriptCommand> commands = parseScript(text, problem);
  if (problem) {
    err << "kalbosh-headless: line " << problem->line << ": " << problem->message << '\n';
    return 2;
  }
  std::vector<std::string> soundFiles;
  for (const ScriptCommand& cmd : commands)
    if (cmd.kind == ScriptCommand::Kind::sound) soundFiles.push_back(cmd.file);
  HeadlessHost host(std::move(commands), out, comfort);
  TextConsole console(Ports{host, host, host, host, &host}, programConsoleOptions(directory));
  host.attach(console);
  try {
    runShell(console);
  } catch (const ProgramEnd& end) {
    host.finishAfterEnd();
    // A run that reaches such an ending is still complete: the status stays 0.
    if (end.error) err << "kalbosh-headless: " << describeErrorEnding(*end.error) << '\n';
  } catch (const ScriptDone&) {
  }
  out.flush();
  for (const std::string& error : host.fileErrors()) err << "kalbosh-headless: " << error << '\n';
  for (const std::string& file : soundFiles) {
    std::string error;
    if (!writeSpeakerWav(file, host.timeline(), console.now(), error)) {
      err << "kalbosh-headless: " << error << '\n';
      return 1;
    }
  }
  return host.fileErrors().empty() ? 0 : 1;
}

}  // namespace kalbosh
