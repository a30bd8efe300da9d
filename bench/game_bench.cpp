// How fast a new game is set up and a whole lost game of six guesses is played on machine time.
//   build/bench/game_bench
#include <benchmark/benchmark.h>

#include "game/game_screen.h"
#include "game/turns.h"
#include "shell/run_shell.h"

namespace {

using namespace kalbosh;

// One object serves as all four ports. Nothing here draws, sounds or sleeps, so machine time costs
// only the CPU work of simulating it.
struct TypingPorts : Display, KeySource, Speaker, Host {
  std::vector<PcKey> keys;
  void present(const ScreenView&, Cycles) override {}
  void handBack(const ScreenView&) override {}
  // Hands over the whole queue at once, then empties it so that no key arrives twice.
  void collect(Cycles, std::vector<PcKey>& out) override {
    out.insert(out.end(), keys.begin(), keys.end());
    keys.clear();
  }
  void toneStarted(Cycles, std::uint16_t, std::uint16_t) override {}
  void stopped(Cycles, bool) override {}
  Cycles reached(Cycles now) override { return now + kFrameCycles; }
  // Answers with the limit itself, without waiting for it in real time.
  Cycles idle(Cycles, Cycles limit) override { return limit; }
  TimeOfDay timeOfDay(Cycles) override { return {12, 0, 0, 50}; }
};

void BM_NewGame(benchmark::State& state) {
  TypingPorts ports;
  TextConsole console(Ports{ports, ports, ports, ports}, programConsoleOptions());
  console.setTextMode();
  Program program{console, {}};
  for (auto _ : state) benchmark::DoNotOptimize(runNewGame(program));
}
BENCHMARK(BM_NewGame);

void BM_SixGuessGame(benchmark::State& state) {
  TypingPorts ports;
  TextConsole console(Ports{ports, ports, ports, ports}, programConsoleOptions());
  console.setTextMode();
  Program program{console, {}};
  const Cycles start = console.now();
  for (auto _ : state) {
    runNewGame(program);
    // Six words of five letters, each with its Enter, put 36 keys in the queue before runTurns
    // starts.
    for (const char* w : {"brain", "hints", "trash", "qqqqq", "ttttt", "crane"}) {
      for (const char* c = w; *c; ++c) ports.keys.push_back(PcKey::character(static_cast<std::uint8_t>(*c)));
      ports.keys.push_back(PcKey::character(13));
    }
    benchmark::DoNotOptimize(runTurns(program));
    // Tones still pending run out inside the iteration that queued them, so their machine time
    // counts there.
    console.waitForTonesToEnd();
  }
  // Cycles over kPitHz give machine seconds, and kIsRate divides them by the measured time: 60
  // machine seconds simulated in 0.5 s read as 120.
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(console.now() - start) / kPitHz, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SixGuessGame);

}  // namespace

BENCHMARK_MAIN();
