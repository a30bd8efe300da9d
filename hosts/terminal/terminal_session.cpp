#include "hosts/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "console/keyboard.h"
#include "hosts/terminal/cursor_movement.h"
#include "hosts/terminal/held_error_output.h"
#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_signals.h"
#include "platform/clock/time_of_day.h"

namespace kalbosh {
namespace {

// Terminals that answer nothing at all still answer within this, or never.
constexpr std::int64_t kQueryTimeoutNs = 250'000'000;
// Over a slow link answers may come after that: they are still awaited as answers (their bytes
// waited for long, never taken for keys) this long after it, or until the device attributes,
// the last answer, come; after those, a little longer for an answer out of order.
constexpr std::uint64_t kLateAnswersMs = 10'000;
constexpr std::uint64_t kAfterTheLastAnswerMs = 1'000;

constexpr const char* kAlternateScreen = "\x1b[?1049h\x1b[?25l";
constexpr const char* kKittyPush = "\x1b[>1u";  // disambiguate: Esc and modified keys as CSI u
constexpr const char* kKittyPop = "\x1b[<u";

bool stopWriting() { return pendingTermination() != 0; }

termios rawFrom(const termios& t) {
  termios raw = t;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

bool TerminalSession::usable(std::string& reason) {
  if (!isatty(STDIN_FILENO)) {
    reason = "standard input is not a terminal";
    return false;
  }
  if (!isatty(STDOUT_FILENO)) {
    reason = "standard output is not a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  return cursorCanMove(term ? term : "", terminfoFolders(), reason);
}

TerminalSession::TerminalSession(PaceListener paced, ComfortOptions comfort)
    : shown_(comfort), pacer_(std::move(paced), [this](Nanoseconds deadline, bool untilKey) {
        waitUntil(deadline, untilKey);
      }) {}

TerminalSession::~TerminalSession() {
  if (opened_ && !restored_) {
    try {
      restore(nullptr);
    } catch (...) {
    }
  }
}

std::uint64_t TerminalSession::nowMs() const { return static_cast<std::uint64_t>(monotonicNs() / 1'000'000); }

std::string TerminalSession::enterBytes() const {
  std::string s = kAlternateScreen;
  if (decoder_.kittyProtocol) s += kKittyPush;
  return s;
}

// Everything but the final page: back to the terminal's own palette, keyboard, screen and cursor.
std::string TerminalSession::leaveBytes() const {
  std::string s = "\x18\x1b[?2026l\x1b[0m";  // CAN ends any sequence a signal cut short
  if (decoder_.kittyProtocol) s += kKittyPop;
  if (style_.colours == ColourStrategy::indexedPalette) s += "\x1b]104\x1b\\";
  if (style_.colours == ColourStrategy::linuxPalette) s += "\x1b]R";
  // A fresh line at the foot of the screen: where a terminal without an alternate screen goes
  // on, below the last frame rather than inside it; one with it goes back to its own cursor.
  s += "\x1b[999;1H\r\n";
  s += "\x1b[?1049l\x1b[?25h";
  return s;
}

void TerminalSession::send(const std::string& bytes) {
  if (bytes.empty()) return;
  switch (writeAll(out_, bytes, writeWait())) {
    case WriteOutcome::written:
      return;
    case WriteOutcome::interrupted:
      if (int sig = pendingTermination()) throw TerminalSignalled{sig};
      // Given back for a stop meanwhile: the rest would land on the normal screen, and the
      // way back in draws the whole page again anyway.
      return;
    case WriteOutcome::gone:
      throw TerminalGone{};
  }
}

// While the terminal takes nothing, keys are still read (and kept) and signals still heard.
WriteWait TerminalSession::writeWait() {
  return {signalWakeFd(), in_, [] { return stopWriting() || leftForSuspension(); }, [this] { readInput(); }};
}

void TerminalSession::open() {
  if (tcgetattr(in_, &saved_) != 0) throw TerminalGone{};
  const char* term = std::getenv("TERM");
  linuxConsole_ = term && std::strcmp(term, "linux") == 0;
  installTerminalSignals(in_, saved_);
  setEmergencyRestoreBytes(leaveBytes());
  termios raw = rawFrom(saved_);
  if (tcsetattr(in_, TCSANOW, &raw) != 0) throw TerminalGone{};
  opened_ = true;
  send(kAlternateScreen);
  startUpQueries();
  setEmergencyRestoreBytes(leaveBytes());
  measure();
  send(renderClear(front_, style_.colours, placePage(rows_, columns_)));
  pacer_.handOverUpTo(monotonicNs());  // keys typed during the queries are the program's at once
}

void TerminalSession::startUpQueries() {
  const TerminalAnswers answers = askTerminal();
  style_.colours = chosenColours_ ? *chosenColours_ : chooseColours(currentEnvironment(), answers).strategy;
  if (answers.kitty) {
    decoder_.kittyProtocol = true;
    send(kKittyPush);
  }
}

TerminalAnswers TerminalSession::askTerminal() {
  // The kitty keyboard query and the colour queries go first; the device attributes query is
  // answered by every terminal, so its answer says that no other answer is coming. The Linux
  // console would show the others as text.
  std::string queries;
  if (!linuxConsole_) queries += "\x1b[?u" + std::string(kColourQueries);
  queries += "\x1b[c";
  decoder_.repliesDueUntilMs = std::numeric_limits<std::uint64_t>::max();
  send(queries);
  TerminalAnswers answers;
  std::int64_t deadline = monotonicNs() + kQueryTimeoutNs;
  while (!answers.attributes && monotonicNs() < deadline) {
    pollfd p{in_, POLLIN, 0};
    int waitMs = static_cast<int>(std::max<std::int64_t>(1, (deadline - monotonicNs()) / 1'000'000));
    int r = poll(&p, 1, waitMs);
    if (r < 0 && errno == EINTR) {
      if (pendingTermination()) throw TerminalSignalled{pendingTermination()};
      continue;
    }
    if (r <= 0) continue;
    readInput();
    for (const std::string& reply : replies_) noteReply(answers, reply);
    replies_.clear();
  }
  decoder_.repliesDueUntilMs = nowMs() + (answers.attributes ? kAfterTheLastAnswerMs : kLateAnswersMs);
  return answers;
}

void TerminalSession::noteLateReplies() {
  for (const std::string& reply : replies_) {
    TerminalAnswers late;
    noteReply(late, reply);
    if (late.attributes)
      decoder_.repliesDueUntilMs = std::min(decoder_.repliesDueUntilMs, nowMs() + kAfterTheLastAnswerMs);
  }
  replies_.clear();
}

ColourChoice TerminalSession::foreseeColours(std::optional<ColourStrategy> chosen) {
  if (chosen) return {*chosen, "chosen with --colours"};
  const TerminalEnvironment environment = currentEnvironment();
  // Standard input and output where they are the terminal, else (help piped into a pager, say)
  // the controlling terminal the game would run on.
  TerminalSession session({});
  int tty = -1;
  if (std::string reason; !usable(reason)) {
    tty = !cursorCanMove(environment.term, terminfoFolders(), reason)
              ? -1
              : ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (tty < 0) {
      ColourChoice choice = chooseColours(environment, {});
      choice.reason += "; there is no terminal to ask";
      return choice;
    }
    session.in_ = session.out_ = tty;
  }
  const TerminalAnswers answers = session.askQuietly(environment);
  if (tty >= 0) ::close(tty);
  return chooseColours(environment, answers);
}

TerminalAnswers TerminalSession::askQuietly(const TerminalEnvironment& environment) {
  termios saved{};
  if (tcgetattr(in_, &saved) != 0) return {};
  linuxConsole_ = environment.term == "linux";
  termios raw = rawFrom(saved);
  TerminalAnswers answers;
  if (tcsetattr(in_, TCSANOW, &raw) == 0) {
    try {
      answers = askTerminal();
    } catch (...) {
    }
    tcsetattr(in_, TCSANOW, &saved);
  }
  return answers;
}

void TerminalSession::readInput() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(in_, buf, sizeof buf);
    if (n > 0) {
      decodeBytes(decoder_, std::string_view(buf, static_cast<std::size_t>(n)), nowMs(), decoded_, &replies_);
      takeJobControlKeys();
      keepDecoded(monotonicNs());
      if (static_cast<std::size_t>(n) < sizeof buf) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && wouldBlock(errno)) return;
    throw TerminalGone{};  // end of input or an error: the terminal has hung up
  }
}

// Raw mode turns the terminal's own Ctrl-C and Ctrl-Z into keys; they do what they do in any
// other program instead of reaching the game. Ctrl-Break stays a key of the console's.
void TerminalSession::takeJobControlKeys() {
  constexpr PcKey ctrlC = PcKey::character(3), ctrlZ = PcKey::character(26);
  for (std::size_t i = 0; i < decoded_.size();) {
    if (decoded_[i] != ctrlC && decoded_[i] != ctrlZ) {
      ++i;
      continue;
    }
    const int sig = decoded_[i] == ctrlC ? SIGINT : SIGTSTP;
    decoded_.erase(decoded_.begin() + static_cast<std::ptrdiff_t>(i));
    signalForegroundJob(sig);   // a stop happens right here, until SIGCONT
    if (sig == SIGINT) return;  // the rest is not for the game
  }
}

void TerminalSession::keepDecoded(Nanoseconds at) {
  for (const PcKey& k : decoded_) pacer_.keyRead(k, at);
  decoded_.clear();
}

void TerminalSession::waitUntil(std::int64_t deadlineNs, bool untilKey) {
  for (;;) {
    handleSignals();
    if (untilKey && pacer_.keysWaiting()) return;
    std::int64_t now = monotonicNs();
    std::int64_t wake = deadlineNs;
    if (auto d = decodeDeadline(decoder_)) wake = std::min(wake, static_cast<std::int64_t>(*d) * 1'000'000);
    if (now >= wake) {
      decodeTimeout(decoder_, nowMs(), decoded_);
      keepDecoded(now);
      if (now >= deadlineNs) return;
      continue;
    }
    timespec timeout{};
    timeout.tv_sec = (wake - now) / 1'000'000'000;
    timeout.tv_nsec = (wake - now) % 1'000'000'000;
    pollfd p[2] = {{in_, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
    int r = ppoll(p, 2, &timeout, nullptr);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw TerminalGone{};
    }
    if (p[1].revents) drainSignalWake();
    if (p[0].revents & POLLIN) {
      readInput();
      noteLateReplies();
    } else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      throw TerminalGone{};
    }
  }
}

void TerminalSession::measure() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    columns_ = ws.ws_col;
  } else {
    rows_ = kRows;
    columns_ = kColumns;
  }
}

void TerminalSession::handleSignals() {
  if (int sig = pendingTermination()) throw TerminalSignalled{sig};
  bool repaintNeeded = false;
  if (const std::optional<Nanoseconds> stopped = resumeIfContinued()) {
    pacer_.stoodStill(*stopped);
    repaintNeeded = true;
  }
  if (takeResized()) {
    measure();
    repaintNeeded = true;
  }
  if (!repaintNeeded) return;
  if (!pageFits(rows_, columns_)) {
    waitWhileTooSmall();
  } else {
    repaint();
  }
}

std::optional<Nanoseconds> TerminalSession::resumeIfContinued() {
  if (!takeContinued()) return std::nullopt;
  // Whoever had the terminal meanwhile may have changed it.
  termios raw = rawFrom(saved_);
  tcsetattr(in_, TCSANOW, &raw);
  if (takeLeftForSuspension()) send(enterBytes());
  return takeStoppedNs();
}

void TerminalSession::repaint() {
  invalidate(front_);
  std::string bytes = renderClear(front_, style_.colours, placePage(rows_, columns_));
  if (const ScreenView* view = shown_.last())
    bytes += renderFrame(front_, *view, style_, placePage(rows_, columns_));
  send(bytes);
}

// Machine time stands still while the window is too small: the clock is moved on by the wait.
void TerminalSession::waitWhileTooSmall() {
  std::int64_t start = monotonicNs();
  send(renderSizeNotice(rows_, columns_));
  invalidate(front_);
  while (!pageFits(rows_, columns_)) {
    pollfd p[2] = {{in_, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
    int r = poll(p, 2, -1);
    if (r < 0 && errno != EINTR) throw TerminalGone{};
    if (int sig = pendingTermination()) throw TerminalSignalled{sig};
    if (r > 0 && p[1].revents) drainSignalWake();
    if (r > 0 && (p[0].revents & POLLIN)) {
      readInput();
      // Kept for the game, which goes on once the window fits; its queue takes no more.
      pacer_.keepAtMost(kKeyQueueCapacity);
      noteLateReplies();
    } else if (r > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      throw TerminalGone{};
    }
    bool changed = takeResized();
    if (resumeIfContinued()) changed = true;  // the whole wait stands still already
    if (changed) {
      measure();
      if (!pageFits(rows_, columns_)) send(renderSizeNotice(rows_, columns_));
    }
  }
  pacer_.stoodStill(monotonicNs() - start);
  repaint();
}

void TerminalSession::present(const ScreenView& consoleView, Cycles now) {
  const ShownFrame::Next next = shown_.next(consoleView, now);
  if (next.changed) pacer_.changed(now);
  if (next.looksSame && front_.cellsKnown && pageFits(rows_, columns_)) {
    handleSignals();
    return;
  }
  const ScreenView& view = shown_.keep(next.view);
  handleSignals();
  if (!pageFits(rows_, columns_)) {
    waitWhileTooSmall();  // paints the page once it fits
    return;
  }
  send(renderFrame(front_, view, style_, placePage(rows_, columns_)));
}

void TerminalSession::handBack(const ScreenView& view) { restore(&view); }

namespace {

// The final page's lines moved right to the column where the page stood.
std::string placedAt(const std::string& lines, int left) {
  if (left <= 0) return lines;
  const std::string move = "\x1b[" + std::to_string(left) + "C";
  std::string out;
  for (std::size_t from = 0; from < lines.size();) {
    const std::size_t end = lines.find("\r\n", from);
    const std::size_t next = end == std::string::npos ? lines.size() : end + 2;
    out += move;
    out.append(lines, from, next - from);
    from = next;
  }
  return out;
}

}  // namespace

void TerminalSession::restore(const ScreenView* finalView, PageLeft place) {
  if (!opened_ || restored_) {
    releaseErrorOutput();
    return;
  }
  restored_ = true;
  std::string bytes = leaveBytes();
  if (finalView) {
    // The cursor stands where the page's cursor is, so the prompt comes below the page.
    std::string page = renderFinalPage(*finalView, style_);
    if (place == PageLeft::whereItStood) page = placedAt(page, placePage(rows_, columns_).left);
    std::size_t cut = bytes.rfind("\x1b[?25h");
    bytes.insert(cut, page);
  }
  // A slow terminal gets the whole page; once a signal asks the program to end, the terminal
  // has a short deadline, and what did not go in is cut for the bytes that give it back.
  bool whole;
  if (pendingTermination() == 0)
    whole = writeAll(out_, bytes, {signalWakeFd(), -1, stopWriting, {}}) == WriteOutcome::written;
  else
    whole = writeWithin(out_, bytes.data(), bytes.size(), kRestoreDeadlineMs) == bytes.size();
  if (!whole) {
    const std::string leave = leaveBytes();
    writeWithin(out_, leave.data(), leave.size(), kRestoreDeadlineMs);
  }
  tcsetattr(in_, TCSANOW, &saved_);
  disarmTerminalSignals();
  releaseErrorOutput();
}

void TerminalSession::collect(Cycles, std::vector<PcKey>& out) { pacer_.collect(out); }

TimeOfDay TerminalSession::timeOfDay(Cycles) { return localTimeOfDay(); }

}  // namespace kalbosh
