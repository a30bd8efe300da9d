// How fast the headless runner simulates machine time while tones play.
//   build/bench/headless_bench
#include <benchmark/benchmark.h>

#include <sstream>

#include "console/text_console.h"
#include "hosts/headless/headless_runner.h"

namespace {

using namespace kalbosh;

struct QuietPorts : Display, KeySource, Speaker, Host {
  void present(const ScreenView&, Cycles) override {}
  void handBack(const ScreenView&) override {}
  void collect(Cycles, std::vector<PcKey>&) override {}
  void toneStarted(Cycles, std::uint16_t, std::uint16_t) override {}
  void stopped(Cycles, bool) override {}
  Cycles reached(Cycles now) override { return now + kFrameCycles; }
  Cycles idle(Cycles, Cycles limit) override { return limit; }
  TimeOfDay timeOfDay(Cycles) override { return {}; }
};

// The board's pattern: a box drawn, its tone and its rest, five times; then the tones run out.
void BM_BoardTonePattern(benchmark::State& state) {
  QuietPorts ports;
  TextConsole console(Ports{ports, ports, ports, ports}, ConsoleOptions{});
  const Cycles start = console.now();
  for (auto _ : state) {
    for (int box = 1; box <= 5; ++box) {
      console.setColours(15, 2);
      console.moveCursor(3, 23 + 5 * box);
      console.printText("\xDA\xC4\xC4\xC4\xBF");
      console.playTone(800, 2);
      console.playTone(29999, 4);
    }
    console.waitForTonesToEnd();
  }
  const double ticks = static_cast<double>(console.now() - start) / kPlayerTickCycles;
  state.counters["player_ticks/s"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(console.now() - start) / kPitHz, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardTonePattern);

// The whole runner: a missing title picture, its tone heard out, the end.
void BM_HeadlessMissingFileRun(benchmark::State& state) {
  for (auto _ : state) {
    std::istringstream script("idle\ntones\n");
    std::ostringstream out, err;
    runHeadlessScript(script, out, err, "/nonexistent-kalbosh-bench");
    benchmark::DoNotOptimize(out.str());
  }
}
BENCHMARK(BM_HeadlessMissingFileRun);

}  // namespace

BENCHMARK_MAIN();
