/*
 * Runs one script from its first line to an exit status. Script lines become commands, and a
 * single host object plays keyboard, clock, speaker and display to the shell while it draws those
 * commands from the feed. A source that can be rewound is read through first, so a bad line is
 * found before anything runs and the host learns what it must keep. The handlers around the shell
 * tell a program that ended from a script that ran out or could not be read. WAV files come last,
 * when the timeline is complete.
 */
#include "hosts/headless/headless_runner.h"

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/script_reader.h"
#include "platform/audio/wav_file.h"
#include "platform/files/shown_name.h"
#include "shell/run_shell.h"

namespace kalbosh {
namespace {

// The script's commands parsed as its lines are read.
class LineFeed final : public ScriptFeed {
 public:
  explicit LineFeed(ScriptLines& lines) : lines_(lines) {}
  std::optional<ScriptCommand> next() override {
    // Blank and comment lines parse to nothing and are passed over here, so an empty result from
    // next() means only the end of the script.
    while (const std::optional<std::string_view> line = lines_.next())
      if (std::optional<ScriptCommand> cmd = parseScriptLine(*line, lines_.lineNumber())) return cmd;
    return std::nullopt;
  }

 private:
  ScriptLines& lines_;
};

// Reads the whole script once, checking every line, for what the host must keep.
ScriptOutlook lookAhead(ScriptLines& lines) {
  ScriptOutlook outlook{0, 0, false};
  LineFeed feed(lines);
  while (const std::optional<ScriptCommand> cmd = feed.next()) {
    if (cmd->kind == ScriptCommand::Kind::tones) outlook.lastTonesLine = cmd->line;
    if (cmd->kind == ScriptCommand::Kind::narration) outlook.lastNarrationLine = cmd->line;
    if (cmd->kind == ScriptCommand::Kind::sound) outlook.sound = true;
  }
  return outlook;
}

}  // namespace

int runHeadlessScript(ScriptSource& script, std::ostream& out, std::ostream& err,
                      const std::filesystem::path& directory, std::string_view name, ComfortOptions comfort,
                      const std::vector<BuiltInFile>* builtInPictures) {
  // A script that stops short: what ran stays printed, and the status says the script is at fault.
  auto stopped = [&](auto&& report) {
    out.flush();
    report();
    return 2;
  };
  auto badLine = [&](const ScriptError& e) {
    return stopped([&] { err << "kalbosh-headless: line " << e.line << ": " << e.message << '\n'; });
  };
  auto unreadable = [&](const ScriptReadError& e) {
    return stopped([&] { err << "kalbosh-headless: " << shownName(name) << ": " << e.reason << '\n'; });
  };

  ScriptLines lines(script);
  ScriptOutlook outlook;
  try {
    // A source that cannot be rewound leaves the outlook at its defaults, which keep everything.
    if (lines.rewind()) {
      outlook = lookAhead(lines);
      lines.rewind();
    }
  } catch (const ScriptError& e) {
    return badLine(e);
  } catch (const ScriptReadError& e) {
    return unreadable(e);
  }

  LineFeed feed(lines);
  HeadlessHost host(feed, outlook, out, comfort);
  ConsoleOptions options =
      builtInPictures ? programConsoleOptions(*builtInPictures) : programConsoleOptions(directory);
  TextConsole console(Ports{host, host, host, host, &host, &host.observer()}, std::move(options));
  // Host and console need each other: the console takes the host as its ports, so the host can get
  // the console only now, before the shell runs.
  host.attach(console);
  try {
    // Two levels, because finishAfterEnd() runs script lines inside a handler: a ScriptError
    // thrown there passes by the handlers beside it and is caught by the outer ones.
    try {
      runShell(console);
    } catch (const ProgramEnd& end) {
      host.finishAfterEnd();
      // A run that reaches such an ending is still complete: the status stays 0.
      if (end.error) err << "kalbosh-headless: " << escapedControls(describeErrorEnding(*end.error)) << '\n';
    } catch (const ScriptDone&) {
    }
  } catch (const ScriptError& e) {
    return badLine(e);
  } catch (const ScriptReadError& e) {
    return unreadable(e);
  }
  out.flush();
  for (const std::string& notice : host.notices()) err << "kalbosh-headless: " << notice << '\n';
  for (const std::string& error : host.fileErrors()) err << "kalbosh-headless: " << error << '\n';
  for (const ScriptCommand& sound : host.soundCommands()) {
    std::string error;
    const SpeakerReplay timeline = [&host](const std::function<void(SpeakerChange)>& take) {
      host.replayTimeline(take);
    };
    // Each `sound` gets the whole run up to the console's present time, wherever its line stood.
    // The first file that fails ends the loop with status 1.
    if (!writeSpeakerWav(sound.file, timeline, console.now(), error)) {
      err << "kalbosh-headless: line " << sound.line << ": " << error << '\n';
      return 1;
    }
  }
  return host.fileErrors().empty() ? 0 : 1;
}

int runHeadlessScript(std::istream& script, std::ostream& out, std::ostream& err,
                      const std::filesystem::path& directory, ComfortOptions comfort) {
  StreamScriptSource source(script);
  return runHeadlessScript(source, out, err, directory, "the script", comfort);
}

}  // namespace kalbosh
