#pragma once
// The ports of a headless run: the script plays the keyboard and the clock, the speaker and
// the display are recorded, and nothing is paced.

#include <functional>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "hosts/headless/script.h"
#include "hosts/headless/spool.h"
#include "platform/audio/speaker_timeline.h"
#include "platform/comfort/comfort_view.h"
#include "platform/record/record_keeper.h"

namespace kalbosh {

// Unwinds the program when the script is done while it still runs.
struct ScriptDone {};

// The commands of a script one at a time, as the host comes to them.
class ScriptFeed {
 public:
  virtual ~ScriptFeed() = default;
  // The next command, or nothing when the script is done. Throws ScriptError for a line that is no
  // command and ScriptReadError when the script cannot be read: either unwinds the program.
  virtual std::optional<ScriptCommand> next() = 0;
};

// What the host knows of the script ahead of it, for what it must keep: the tones while a
// `tones` is still to come, the narration while a `narration` is, the speaker's timeline if a
// `sound` comes at all. A script read once, as it comes, may hold any of them anywhere: then all
// three are kept, on disk past a few kilobytes (hosts/headless/spool.h), and the memory of a
// long run stays flat either way.
struct ScriptOutlook {
  int lastTonesLine = std::numeric_limits<int>::max();  // 0 for none
  int lastNarrationLine = std::numeric_limits<int>::max();
  bool sound = true;
};

// The outlook of a script known whole.
ScriptOutlook outlookOf(const std::vector<ScriptCommand>& script);

class HeadlessHost : public Display, public KeySource, public Speaker, public Host, public Narrator {
 public:
  // `comfort`: what `png` shows, as a player with those options would see it.
  HeadlessHost(ScriptFeed& feed, ScriptOutlook outlook, std::ostream& out, ComfortOptions comfort = {});
  // A script known whole.
  HeadlessHost(const std::vector<ScriptCommand>& script, std::ostream& out, ComfortOptions comfort = {});
  void attach(TextConsole& console) { console_ = &console; }
  // What the game tells of its games: the record kept when the script names a file, the share.
  GameObserver& observer() { return keeper_; }

  // Display
  void present(const ScreenView& view, Cycles now) override;
  void handBack(const ScreenView&) override {}
  // KeySource
  void collect(Cycles now, std::vector<PcKey>& out) override;
  // Speaker
  void toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) override;
  void stopped(Cycles at, bool cut) override;
  // Host
  Cycles reached(Cycles now) override;
  Cycles keyWanted(Cycles now) override;
  Cycles idle(Cycles now, Cycles limit) override;
  TimeOfDay timeOfDay(Cycles now) override;
  // Narrator
  void say(std::string_view words) override;

  // After the program has ended: the rest of the script runs against the final state.
  void finishAfterEnd();
  // The speaker's changes over the whole run, in order, when a `sound` was to be expected.
  void replayTimeline(const std::function<void(SpeakerChange)>& take) const;
  // Files the script asked for that could not be written, each with its line and reason.
  const std::vector<std::string>& fileErrors() const { return fileErrors_; }
  // The `sound` commands met, for the runner to write when the run ends.
  const std::vector<ScriptCommand>& soundCommands() const { return sounds_; }
  // Lines for standard error that change nothing of the status: a record file set aside.
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  void run(Cycles now);
  void execute(const ScriptCommand& cmd);
  void printScreen() const;
  void printAttrs() const;
  void printRecord();
  void printShare() const;
  void countGame(const PlayedGame& game);
  // The next command not yet taken, read from the feed when first asked for; null at the end.
  const ScriptCommand* upcoming();
  ScriptCommand take();
  bool tonesAhead() const { return outlook_.lastTonesLine > takenLine_; }
  bool narrationAhead() const { return outlook_.lastNarrationLine > takenLine_; }

  std::unique_ptr<ScriptFeed> ownFeed_;  // for a script known whole
  ScriptFeed& feed_;
  ScriptOutlook outlook_;
  std::optional<ScriptCommand> upcoming_;
  bool fed_ = false;   // the feed has nothing more
  int takenLine_ = 0;  // the line of the command taken last
  Cycles scriptTime_ = 0;
  bool awaitingIdle_ = false;
  bool ended_ = false;
  std::ostream& out_;
  TextConsole* console_ = nullptr;
  std::vector<PcKey> pendingKeys_;
  // What the next `tones` prints (each tone started, and each stop that cut one) and what the
  // next `narration` prints, as they will print it; kept only while such a command may still
  // come. The timeline only for a `sound`.
  Spool toneLog_;
  Spool said_;
  Spool timeline_;
  ComfortView comfort_;
  std::optional<TimeOfDay> heldTime_;
  std::vector<std::string> fileErrors_;
  std::vector<ScriptCommand> sounds_;
  RecordKeeper keeper_{[this](const PlayedGame& game) { countGame(game); }};
  std::optional<ScriptCommand> recordFile_;  // the `record FILE` in force
  std::vector<std::string> notices_;
};

}  // namespace kalbosh
