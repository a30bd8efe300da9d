// The sound layer's costs: the synthesiser per second of audio, and the latency of the real
// output from a moment of machine time to the moment its sound reaches the device.
//   build/bench/audio_bench
// The latency is measured on the system's default sound device where one opens, else through
// the ALSA library into a null device (the configuration is written to a temporary folder).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/audio/sound_output.h"
#include "platform/audio/speaker_synth.h"
#include "platform/audio/streaming_sound_output.h"
#include "tests/support/audio_paced_play.h"

namespace {

using namespace kalbosh;

std::uint16_t divisorOf(int hz) { return static_cast<std::uint16_t>(1193180 / hz); }

// The loss screen's whole sweep: 2300 tones of one player tick.
SpeakerTimeline lossSweep() {
  SpeakerTimeline t;
  Cycles at = 0;
  for (int i = 1999; i >= 1; i -= 90)
    for (int k = 1; k <= 50; ++k) {
      t.push_back({at, divisorOf(50 + k + i)});
      t.push_back({at + kPlayerTickCycles, divisorOf(48 + 3 * k + i)});
      at += 2 * kPlayerTickCycles;
    }
  t.push_back({at, 0});
  return t;
}

// A row of the board: five tones of 66 player ticks, each with its rest of 132.
SpeakerTimeline boardRow() {
  SpeakerTimeline t;
  const int hz[] = {800, 400, 99, 800, 400};
  for (int k = 0; k < 5; ++k) {
    t.push_back({Cycles(k) * 198 * kPlayerTickCycles, divisorOf(hz[k])});
    t.push_back({(Cycles(k) * 198 + 66) * kPlayerTickCycles, 39});
  }
  t.push_back({990 * kPlayerTickCycles, 0});
  return t;
}

void synthesise(benchmark::State& state, const SpeakerTimeline& timeline) {
  const Cycles end = timeline.back().at;
  std::vector<std::int16_t> block(240);
  std::uint64_t samples = 0;
  for (auto _ : state) {
    SpeakerSynth synth;
    for (const auto& c : timeline) synth.apply(c);
    for (std::uint64_t n = firstSampleAtOrAfter(end); n > 0; n -= std::min<std::uint64_t>(n, block.size())) {
      synth.render(block.data(), std::min<std::uint64_t>(n, block.size()));
      benchmark::DoNotOptimize(block.data());
    }
    samples += firstSampleAtOrAfter(end);
  }
  // Seconds of audio per second of CPU; the share of one core that real time needs is its inverse.
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(double(samples) / double(kSampleRate), benchmark::Counter::kIsRate);
}

void BM_SynthesiseLossSweep(benchmark::State& state) { synthesise(state, lossSweep()); }
void BM_SynthesiseBoardRow(benchmark::State& state) { synthesise(state, boardRow()); }
void BM_SynthesiseSilence(benchmark::State& state) { synthesise(state, {{0, 0}, {10 * kPitHz, 0}}); }
void BM_SynthesiseHighWarble(benchmark::State& state) {
  // The most edges a second the game can ask for: 29999 Hz is silent, so a tone just below
  // half the sample rate.
  synthesise(state, {{0, 50}, {5 * kPitHz, 0}});
}
BENCHMARK(BM_SynthesiseLossSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthesiseBoardRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthesiseSilence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthesiseHighWarble)->Unit(benchmark::kMillisecond);

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Plays the board row and the loss sweep in real time, paced frame by frame as the terminal
// host paces the program, and prints what the output measured.
void measureLatency() {
  namespace fs = std::filesystem;
  std::unique_ptr<SoundOutput> out = openSoundOutput();
  fs::path dir;
  std::string device = "system default";
  if (out->description().rfind("none (silent)", 0) == 0) {
    char pattern[] = "/tmp/kalbosh-audio-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    std::ofstream(dir / "asound.conf") << "pcm.!default { type file slave.pcm { type null } file \""
                                       << (dir / "capture.raw").string() << "\" format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    out = openSoundOutput();
    device = "ALSA null device (no sound card here)";
  }
  std::printf("\nLatency: %s through %s\n", out->description().c_str(), device.c_str());
  auto* streaming = dynamic_cast<StreamingSoundOutput*>(out.get());
  if (!streaming || out->description().rfind("none (silent)", 0) == 0) {
    std::printf("  no output opened\n");
    out.reset();
    if (!dir.empty()) fs::remove_all(dir);
    return;
  }
  SpeakerTimeline timeline = boardRow();
  const Cycles sweepStart = 1100 * kPlayerTickCycles;
  for (const auto& c : lossSweep()) timeline.push_back({sweepStart + c.at, c.divisor});
  const Cycles end = timeline.back().at + kPitHz / 2;

  std::vector<testing::SpeakerCall> calls;
  for (const auto& c : timeline) calls.push_back({c.at, c.divisor, 1000});

  const double cpuBefore = cpuSeconds();
  const std::int64_t start = monotonicNs();
  testing::playPaced(*out, calls, end);
  const double seconds = double(monotonicNs() - start) / 1e9;
  const double cpu = cpuSeconds() - cpuBefore;
  const SoundOutputStats s = streaming->stats();
  std::printf(
      "  session %.2f s: latency mean %.1f ms, max %.1f ms; underruns %ld; clock jumps %ld;"
      " events dropped %ld\n",
      seconds, s.latencyMeanMs, s.latencyMaxMs, s.underruns, s.clockJumps, s.droppedEvents);
  std::printf("  whole process while playing: %.2f %% of one core\n", 100 * cpu / seconds);
  out.reset();
  if (!dir.empty()) fs::remove_all(dir);
}

// Context switches of each thread of the process but this one, by thread id.
std::map<std::string, long> otherThreadSwitches() {
  namespace fs = std::filesystem;
  std::map<std::string, long> found;
  const std::string self = std::to_string(gettid());
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    const std::string tid = task.path().filename().string();
    if (tid == self) continue;
    std::ifstream status(task.path() / "status");
    long total = 0;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::stol(line.substr(line.find(':') + 1));
    found[tid] = total;
  }
  return found;
}

// The output's thread in a long silence: how often it wakes a second, with the game syncing the
// clock at every frame (as it paces a screen) and with the game blocked (no syncs at all).
void measureSilentWakeups() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/kalbosh-audio-bench-XXXXXX";
  if (!mkdtemp(pattern)) return;
  const fs::path dir = pattern;
  std::ofstream(dir / "asound.conf") << "pcm.!default { type file slave.pcm { type null } file \""
                                     << (dir / "capture.raw").string() << "\" format \"raw\" }\n";
  const char* old = std::getenv("ALSA_CONFIG_PATH");
  const std::string saved = old ? old : "";
  setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  std::printf("\nWake-ups of the sound thread in silence (ALSA null device)\n");
  for (const bool syncing : {true, false}) {
    auto out = openSoundOutput();
    const std::string description = out->description();
    const Nanoseconds start = monotonicNs();
    std::map<std::string, long> before;
    const Nanoseconds settleNs = 2'000'000'000, measureNs = 5'000'000'000;
    for (Cycles frame = 0;; frame += kFrameCycles) {
      const Nanoseconds due = start + cyclesToNs(std::int64_t(frame));
      if (due >= start + settleNs && before.empty()) before = otherThreadSwitches();
      if (due >= start + settleNs + measureNs) break;
      sleepUntilNs(due);
      if (syncing || due < start + settleNs) out->syncClock(frame, monotonicNs());
    }
    const auto after = otherThreadSwitches();
    for (const auto& [tid, switches] : after) {
      const long was = before.count(tid) ? before.at(tid) : 0;
      std::printf("  %s, game %s: thread %s wakes %.1f times a second\n", description.c_str(),
                  syncing ? "syncing every frame" : "blocked", tid.c_str(),
                  double(switches - was) * 1e9 / double(measureNs));
    }
  }
  if (old)
    setenv("ALSA_CONFIG_PATH", saved.c_str(), 1);
  else
    unsetenv("ALSA_CONFIG_PATH");
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  measureLatency();
  measureSilentWakeups();
  return 0;
}
