// kalbosh-terminal-bench: runs the terminal program on a pseudo-terminal (the tests' PtyTerminal,
// the bench playing the terminal) and prints what it costs, each figure beside its peer or its
// limit: start-up to the first frame beside a small C program that draws one full screen; CPU
// and wake-ups on the title, the FAQ, the guess field before and after scored rows and the win
// prompt, as on the PC and with reduced flashing and contrast colours; bytes per frame, also in
// each step of the colour ladder; key-to-screen latency. Figures only; nothing is asserted.
//
//   kalbosh-terminal-bench [PROGRAM]   (from the build directory; PROGRAM another build of kalbosh)
//
// The program's sound goes to ALSA's null device (a configuration of the bench's own), so the
// sound thread runs as it would with a card, but nothing is heard.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/game_screen.h"
#include "program/program.h"
#include "tests/support/fake_ports.h"
#include "tests/support/process_usage.h"
#include "tests/support/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using kalbosh::testing::PtyOptions;
using kalbosh::testing::PtyTerminal;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void figure(const std::string& what, double value, const char* unit, const char* limit) {
  std::printf("%-60s %10.2f %-6s (%s)\n", what.c_str(), value, unit, limit);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// CPU share of one core and wake-ups a second over `span`, the output read meanwhile as a
// terminal would; the sizes of the reads go to `reads`.
struct Idle {
  double cpuPercent = 0, mainCpuPercent = 0, wakeUps = 0, mainWakeUps = 0;
};
Idle idleFor(PtyTerminal& t, std::chrono::milliseconds span, std::vector<std::size_t>* reads = nullptr) {
  using kalbosh::testing::usageOfMainThread;
  using kalbosh::testing::usageOfProcess;
  const auto all = usageOfProcess(t.pid()), main = usageOfMainThread(t.pid());
  t.readFor(span, reads);
  const auto allAfter = usageOfProcess(t.pid()), mainAfter = usageOfMainThread(t.pid());
  const double seconds = std::chrono::duration<double>(span).count();
  return {(allAfter.cpuSeconds - all.cpuSeconds) / seconds * 100,
          (mainAfter.cpuSeconds - main.cpuSeconds) / seconds * 100,
          static_cast<double>(allAfter.wakeUps - all.wakeUps) / seconds,
          static_cast<double>(mainAfter.wakeUps - main.wakeUps) / seconds};
}

// CPU and wake-ups of an idle stretch; the limits are the goals for all threads together.
void idleFigures(const std::string& where, const Idle& idle, const char* cpuLimit, const char* wakeLimit) {
  figure("CPU idle " + where + ", all threads", idle.cpuPercent, "%", cpuLimit);
  figure("CPU idle " + where + ", game thread", idle.mainCpuPercent, "%", "-");
  figure("wake-ups a second " + where + ", all threads", idle.wakeUps, "/s", wakeLimit);
  figure("wake-ups a second " + where + ", game thread", idle.mainWakeUps, "/s", "-");
}

// The sound output of the programs started from here: ALSA's null device. Returns the folder of
// its configuration, for the caller to remove at the end.
std::filesystem::path useNullSoundDevice() {
  std::string dir = (std::filesystem::temp_directory_path() / "kalbosh-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return {};
  const std::string conf = dir + "/asound.conf";
  if (FILE* f = std::fopen(conf.c_str(), "w")) {
    std::fputs("pcm.!default { type null }\n", f);
    std::fclose(f);
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  }
  return dir;
}

// The title is the first frame, and large enough to come in synchronized output: its end is the
// end of the frame. The C peer draws its screen the same way.
constexpr const char* kFrameEnd = "\x1b[?2026l";

// The program measured.
std::string measured = KALBOSH_TERMINAL_BIN;

// A terminal that does not take the palette: it says it shows 24-bit colour.
const std::pair<std::string, std::string> kTrueColour{"COLORTERM", "truecolor"};

// Start-up to the first frame, the game and its peer by turns, so that both meet the same load.
void startUpFigures() {
  std::vector<double> game, peer;
  for (int i = 0; i < 10; ++i) {
    for (const std::string& program : {measured, std::string(KALBOSH_PEER_BIN)}) {
      const auto start = Clock::now();
      PtyTerminal t({.environment = {kTrueColour}, .program = program});
      const bool shown = t.readUntilShown(kFrameEnd, 2s);
      (program == KALBOSH_PEER_BIN ? peer : game).push_back(shown ? msSince(start) : 2000);
      t.type("\x1b");
      t.nextStatusReading(2s);
    }
  }
  const double g = median(game), p = median(peer);
  figure("start-up to the first frame of the title, median of 10", g, "ms", "2 x the C peer");
  figure("start-up of a C program drawing one full screen, median of 10", p, "ms", "the peer");
  figure("start-up, the game against the peer", g / p, "x", "at most 2");
}

// The title, the FAQ, keys after a still second, the guess field before and after scored rows,
// typing.
void gameFigures(std::chrono::milliseconds measure) {
  PtyTerminal t({.environment = {kTrueColour}, .program = measured});
  t.readUntilShown(kFrameEnd, 2s);
  t.readFor(1500ms);  // the sound thread goes to sleep after a second of silence
  idleFigures("on the title", idleFor(t, measure), "2 %", "4");
  t.type("\x1bOP");  // F1
  t.readFor(1000ms);
  idleFigures("on the FAQ screen", idleFor(t, measure), "2 %", "12");
  // A key after a still second, to the title and to the FAQ by turns: the first bytes of the
  // next screen come at the frame after the key, whether the program slept or paced meanwhile.
  std::vector<double> afterStill;
  for (int i = 0; i < 10; ++i) {
    t.readFor(std::chrono::milliseconds(1000 + 3 * i));  // the key falls at another point of the frame
    const std::size_t before = t.output().size();
    const auto sent = Clock::now();
    t.type(i % 2 == 0 ? "x" : "\x1bOP");
    t.readUntil([&] { return t.output().size() > before; }, 500ms);
    afterStill.push_back(msSince(sent));
  }
  figure("key after a still second to the next screen, median", median(afterStill), "ms", "-");
  figure("key after a still second to the next screen, most",
         *std::max_element(afterStill.begin(), afterStill.end()), "ms", "-");
  t.type("x");  // back to the title
  t.readFor(1000ms);
  std::size_t before = t.output().size();
  t.type("x");  // a game
  t.readUntilQuiet(300ms);
  figure("bytes of the game screen's first frame(s)", static_cast<double>(t.output().size() - before),
         "bytes", "10 KB");
  idleFigures("in the guess field", idleFor(t, measure), "0.5 %", "4");

  std::vector<double> latencies;
  std::size_t letterBytes = 0;
  for (int i = 0; i < 40; ++i) {
    before = t.output().size();
    const auto sent = Clock::now();
    t.type(i % 2 == 0 ? "q" : "\x7f");
    const char* shown = i % 2 == 0 ? "Q" : ".";
    t.readUntil([&] { return t.output().find(shown, before) != std::string::npos; }, 500ms);
    latencies.push_back(msSince(sent));
    t.readUntilQuiet(40ms);
    if (i == 0) letterBytes = t.output().size() - before;
  }
  figure("bytes for one letter typed in the guess field", static_cast<double>(letterBytes), "bytes", "32");
  figure("key-to-screen latency, median of 40", median(latencies), "ms", "15 ms");

  // Scored rows: each row's five tones and rests take 1.7 s; then the field waits for a key.
  for (int row = 1; row <= 5; ++row) {
    t.type("qqqqq\r");
    t.readFor(2500ms);
    if (row == 1 || row == 5)
      idleFigures("in the guess field after scored row " + std::to_string(row), idleFor(t, measure), "0.5 %",
                  "4");
  }
}

// The win prompt, its secret word known: the wall clock is held still, so the first game's seed
// is, and the same console on fake ports draws the same word from it.
std::string firstSecretWord() {
  kalbosh::testing::FakeMachine machine;
  machine.host.time = {12, 0, 0, 50};
  kalbosh::Program program{machine.console, {}};
  kalbosh::runNewGame(program);
  return program.vars.game.secretWord;
}

// As on the PC, then with --reduced-flashing and --contrast-colours; and in 256 colours, where every
// colour of the flicker is a search for the nearest of the 256.
void winFigures(std::chrono::milliseconds measure) {
  const std::string secret = firstSecretWord();
  struct Run {
    bool palette, comfort, colours256;
  };
  for (const Run run : {Run{true, false, false}, Run{false, false, false}, Run{true, true, false},
                        Run{false, true, false}, Run{false, false, true}}) {
    std::vector<std::pair<std::string, std::string>> environment{{"LD_PRELOAD", KALBOSH_FIXED_WALL_CLOCK},
                                                                 {"TZ", "UTC"}};
    if (!run.palette) environment.push_back(kTrueColour);
    std::vector<std::string> arguments;
    if (run.comfort) arguments = {"--reduced-flashing", "--contrast-colours"};
    if (run.colours256) arguments = {"--colours", "256"};
    PtyTerminal t(
        {.palette = run.palette, .environment = environment, .arguments = arguments, .program = measured});
    if (!t.readUntilShown(kFrameEnd, 2s)) {
      std::printf("(the win run did not start)\n");
      continue;
    }
    t.type("x");
    t.readFor(1000ms);
    t.type(secret + "\r");
    // The celebration's frames, tones and banner; then the prompt flickers until a key.
    t.readFor(20s);
    std::vector<std::size_t> reads;
    const Idle idle = idleFor(t, measure, &reads);
    const std::string how = std::string(run.colours256 ? " (256 colours"
                                        : run.palette  ? " (palette strategy"
                                                       : " (24-bit") +
                            (run.comfort ? ", reduced flashing, contrast)" : ")");
    idleFigures("on the win prompt" + how, idle, "2 %", "-");
    figure("win prompt flicker: largest frame" + how,
           static_cast<double>(reads.empty() ? 0 : *std::max_element(reads.begin(), reads.end())), "bytes",
           run.palette ? "100 B" : "16 KB");
    figure("win prompt flicker: frames in the stretch" + how, static_cast<double>(reads.size()), "", "-");
  }
}

// Bytes in each step of the colour ladder: the title's first frame, the game screen's first
// frame, and one letter typed in the guess field.
void ladderFigures() {
  for (const char* step : {"palette", "24bit", "256", "16"}) {
    PtyTerminal t(
        {.palette = std::string(step) == "palette", .arguments = {"--colours", step}, .program = measured});
    t.readUntilShown(kFrameEnd, 2s);
    // From the clear that ends the start-up queries to the end of the first frame.
    const std::string& title = t.output();
    const std::size_t clear = title.find("\x1b[2J"), end = title.find(kFrameEnd);
    const double titleBytes = clear == std::string::npos || end == std::string::npos
                                  ? -1
                                  : static_cast<double>(end + 8 - title.rfind("\x1b[", clear - 1));
    t.readFor(1000ms);
    std::size_t before = t.output().size();
    t.type("x");
    t.readUntilQuiet(300ms);
    const double game = static_cast<double>(t.output().size() - before);
    before = t.output().size();
    t.type("q");
    t.readUntil([&] { return t.output().find('Q', before) != std::string::npos; }, 500ms);
    t.readUntilQuiet(40ms);
    const std::string at = std::string(" (") + step + ")";
    figure("bytes of the title's first frame" + at, titleBytes, "bytes", "-");
    figure("bytes of the game screen's first frame(s)" + at, game, "bytes", "10 KB");
    figure("bytes for one letter typed" + at, static_cast<double>(t.output().size() - before), "bytes", "32");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: kalbosh-terminal-bench [PROGRAM]\n");
    return 2;
  }
  if (argc == 2) measured = argv[1];
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%s\n", measured.c_str());
  const std::filesystem::path soundDir = useNullSoundDevice();
  const auto measure = 5000ms;
  startUpFigures();
  gameFigures(measure);
  winFigures(measure);
  ladderFigures();
  std::error_code ignored;
  std::filesystem::remove_all(soundDir, ignored);
  return 0;
}
