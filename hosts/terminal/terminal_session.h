#pragma once
// The terminal while the program runs on it: raw mode, the alternate screen, the start-up
// queries, input, pacing, and the hand-back. It is the Display, the KeySource and the Host of
// the terminal program.

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/ports.h"
#include "hosts/terminal/colour_ladder.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_renderer.h"
#include "hosts/terminal/terminal_output.h"
#include "platform/clock/frame_pacer.h"
#include "platform/comfort/shown_frame.h"

namespace kalbosh {

// The terminal went away (hang-up, EIO, EPIPE): the program ends without drawing more.
struct TerminalGone {};
// A signal asked the program to end; main gives the terminal back, then dies of the signal.
struct TerminalSignalled {
  int signal;
};

// Where the page left behind goes on the normal screen: the program's own end writes it from
// the left edge, lines above the shell's prompt; an interrupted page stays where it stood.
enum class PageLeft { fromTheLeftEdge, whereItStood };

class TerminalSession final : public Display, public KeySource, public Host {
 public:
  // Checks that standard input and output are a terminal that can move the cursor; false, with
  // what is wrong in `reason`, when they are not.
  static bool usable(std::string& reason);
  // The colours open() would choose, for --help: the terminal is asked (standard input and
  // output where they are one, else the controlling terminal), else the environment decides.
  static ColourChoice foreseeColours(std::optional<ColourStrategy> chosen);

  // `paced` (may be empty) hears of every pacing, from reached() and idle().
  explicit TerminalSession(PaceListener paced, ComfortOptions comfort = {});
  ~TerminalSession() override;  // gives the terminal back if nothing else did
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Set before open(): a colour step chosen by hand, and the glyphs the character set can show.
  void setColourStep(ColourStrategy strategy) { chosenColours_ = strategy; }
  void useGlyphs(GlyphSet glyphs) { style_.glyphs = glyphs; }
  // Raw mode, alternate screen, the queries, the choice of colour strategy.
  void open();
  // Gives the terminal back as it was found; with a view, that page stays on the normal screen.
  void restore(const ScreenView* finalView, PageLeft place = PageLeft::fromTheLeftEdge);

  // The page last shown, if any: what an interrupted program leaves on the screen.
  const ScreenView* lastView() const { return shown_.last(); }

  // Display
  void present(const ScreenView& view, Cycles now) override;
  void handBack(const ScreenView& view) override;
  // KeySource
  void collect(Cycles now, std::vector<PcKey>& out) override;
  // Host
  Cycles reached(Cycles now) override { return pacer_.reached(now); }
  Cycles keyWanted(Cycles now) override { return pacer_.keyWanted(now); }
  Cycles idle(Cycles now, Cycles limit) override { return pacer_.idle(now, limit); }
  void steadyUntil(Cycles until) override { pacer_.steadyUntil(until); }
  TimeOfDay timeOfDay(Cycles now) override;

 private:
  void send(const std::string& bytes);
  void startUpQueries();
  // Sends the queries and collects the answers, until the device attributes come or time is up.
  TerminalAnswers askTerminal();
  // The same for --help, the terminal's settings put back after.
  TerminalAnswers askQuietly(const TerminalEnvironment& environment);
  void readInput();
  // Answers that come after the queries' time are dropped; the device attributes among them end
  // the wait for more soon after.
  void noteLateReplies();
  void takeJobControlKeys();
  WriteWait writeWait();
  // Moves the keys just decoded to those waiting, as read at `at`.
  void keepDecoded(Nanoseconds at);
  // Waits for input, signals or the deadline (monotonic ns); returns early on a key when asked.
  void waitUntil(std::int64_t deadlineNs, bool untilKey);
  void handleSignals();
  // Back from a stop: raw mode again and, if the terminal was given back, the screen entered
  // again. How long the process stood stopped, or nothing when it was not.
  std::optional<Nanoseconds> resumeIfContinued();
  void measure();
  void repaint();
  void waitWhileTooSmall();
  std::uint64_t nowMs() const;
  std::string leaveBytes() const;
  std::string enterBytes() const;

  int in_ = 0, out_ = 1;
  termios saved_{};
  bool opened_ = false, restored_ = false;
  TerminalStyle style_;
  std::optional<ColourStrategy> chosenColours_;
  bool linuxConsole_ = false;
  int rows_ = 0, columns_ = 0;

  KeyParser decoder_;
  std::vector<PcKey> decoded_;
  std::vector<std::string> replies_;

  ShownFrame shown_;
  FrontBuffer front_;

  // Machine time against the monotonic clock, and the keys read until the program takes them.
  FramePacer pacer_;
};

}  // namespace kalbosh
