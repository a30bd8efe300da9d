#pragma once
// The ports of a headless run: the script plays the keyboard and the clock, the speaker and
// the display are recorded, and nothing is paced.

#include <iosfwd>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "hosts/headless/script.h"
#include "platform/audio/speaker_timeline.h"
#include "platform/comfort/comfort_view.h"

namespace kalbosh {

// Unwinds the program when the script is done while it still runs.
struct ScriptDone {};

class HeadlessHost : public Display, public KeySource, public Speaker, public Host, public Narrator {
 public:
  // `comfort`: what `png` shows, as a player with those options would see it.
  HeadlessHost(std::vector<ScriptCommand> script, std::ostream& out, ComfortOptions comfort = {});
  void attach(const TextConsole& console) { console_ = &console; }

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
  const SpeakerTimeline& timeline() const { return timeline_; }
  // Files the script asked for that could not be written, each with its reason.
  const std::vector<std::string>& fileErrors() const { return fileErrors_; }

 private:
  void run(Cycles now);
  void execute(const ScriptCommand& cmd);
  void printScreen() const;
  void printAttrs() const;

  std::vector<ScriptCommand> script_;
  std::size_t next_ = 0;
  Cycles scriptTime_ = 0;
  bool awaitingIdle_ = false;
  bool ended_ = false;
  std::ostream& out_;
  const TextConsole* console_ = nullptr;
  std::vector<PcKey> pendingKeys_;
  // A tone started, or a stop that cut one, for the next `tones` to print.
  struct ToneRecord {
    Cycles at;
    std::uint16_t divisor, length;
    bool stop;  // a stop that cut a tone
  };
  // Kept only while a `tones` is still ahead, and the timeline only for a `sound`, so that a long
  // script that asks for neither runs in flat memory.
  std::size_t tonesUntil_ = 0;  // commands before this index include a `tones` yet to run
  bool keepTimeline_ = false;
  std::vector<ToneRecord> toneLog_;
  SpeakerTimeline timeline_;
  std::size_t narrationUntil_ = 0;  // commands before this index include a `narration` yet to run
  std::vector<std::string> said_;
  ComfortView comfort_;
  std::optional<TimeOfDay> heldTime_;
  std::vector<std::string> fileErrors_;
};

}  // namespace kalbosh
