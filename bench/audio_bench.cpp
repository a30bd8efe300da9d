// The sound layer's costs: the synthesiser per second of audio; and the real output on each path
// (ALSA into a null device, ALSA through its PulseAudio plugin, PulseAudio's own API), through a
// PulseAudio server the bench starts with a null sink: the sound threads' wake-ups while nothing
// sounds, and the latency from a moment of machine time to its sound, as the output reckons it
// and as a recording of the sink's monitor shows it.
//   build/bench/audio_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sound_clock.h"
#include "platform/audio/sound_output.h"
#include "platform/audio/speaker_synth.h"
#include "platform/audio/streaming_sound_output.h"
#include "tests/support/audio_signal_analysis.h"

extern char** environ;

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

// The bench's own threads, which are not counted among the sound threads.
std::mutex benchThreadsMutex;
std::vector<std::string> benchThreads;

void countAsBenchThread() {
  const std::lock_guard lock(benchThreadsMutex);
  benchThreads.push_back(std::to_string(gettid()));
}

// Context switches of each thread of the process but the bench's own, summed: the sound threads
// (the output's own and those of the sound library).
long soundThreadSwitches() {
  namespace fs = std::filesystem;
  long total = 0;
  const std::lock_guard lock(benchThreadsMutex);
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    const std::string tid = task.path().filename().string();
    if (tid == std::to_string(gettid()) ||
        std::find(benchThreads.begin(), benchThreads.end(), tid) != benchThreads.end())
      continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

pid_t spawn(std::vector<std::string> args, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stopChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// A PulseAudio server of the bench's own, as a desktop has one: a private runtime folder and
// home, a null sink at 48 kHz mono and nothing else; stopped, and its folder removed, at the end.
// The process's sound libraries find it through the environment.
class PrivatePulse {
 public:
  explicit PrivatePulse(const std::filesystem::path& dir) : dir_(dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(dir / "client.conf") << "autospawn = no\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (dir / "runtime").c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (dir / "client.conf").c_str(), 1);
    unsetenv("PULSE_SERVER");
    server_ = spawn({"pulseaudio", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "-n",
                     "--use-pid-file=no", "-L", "module-native-protocol-unix auth-anonymous=1", "-L",
                     "module-null-sink sink_name=kalbosh_bench rate=48000 channels=1 format=s16le"},
                    -1);
    for (int i = 0; i < 2000 && server_ > 0 && !fs::exists(dir / "runtime" / "native"); ++i) usleep(10000);
  }
  ~PrivatePulse() { stopChild(server_); }
  bool up() const { return server_ > 0 && std::filesystem::exists(dir_ / "runtime" / "native"); }

 private:
  std::filesystem::path dir_;
  pid_t server_ = -1;
};

// The null sink's monitor recorded by parec, with the moment each piece came: sample i was played
// by the sink at about firstNs + i / 48 kHz, firstNs the earliest that the pieces allow.
class MonitorRecording {
 public:
  MonitorRecording() {
    int ends[2];
    if (pipe(ends) != 0) return;
    recorder_ = spawn({"parec", "--device=kalbosh_bench.monitor", "--format=s16le", "--rate=48000",
                       "--channels=1", "--raw", "--latency-msec=5"},
                      ends[1]);
    close(ends[1]);
    reading_ = std::thread([this, fd = ends[0]] {
      countAsBenchThread();
      char piece[4096];
      std::string odd;
      for (;;) {
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n <= 0) break;
        const Nanoseconds now = monotonicNs();
        const std::lock_guard lock(mutex_);
        odd.append(piece, std::size_t(n));
        for (std::size_t i = 0; i + 1 < odd.size(); i += 2)
          samples_.push_back(std::int16_t(std::uint8_t(odd[i]) | std::uint8_t(odd[i + 1]) << 8));
        odd.erase(0, odd.size() - odd.size() % 2);
        firstNs_ = std::min(firstNs_, now - framesNs(std::int64_t(samples_.size())));
      }
      close(fd);
    });
  }
  ~MonitorRecording() { stop(); }
  void stop() {
    stopChild(recorder_);
    if (reading_.joinable()) reading_.join();
  }
  // When each stretch of sound began, on the monotonic clock.
  std::vector<Nanoseconds> onsets() {
    stop();
    std::vector<Nanoseconds> found;
    for (const auto& sounding : kalbosh::testing::soundings(samples_))
      found.push_back(firstNs_ + framesNs(std::int64_t(sounding.first)));
    return found;
  }

 private:
  pid_t recorder_ = -1;
  std::thread reading_;
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  Nanoseconds firstNs_ = INT64_MAX;
};

struct SoundPath {
  const char* name;
  SoundChoice choice;
  const char* alsaConfig;  // the whole ALSA configuration
  bool recorded;           // through the PulseAudio server, whose sink's monitor is recorded
  Cycles title;            // from the device's open to the first tone
};

// The tones of a session: a board row as the title ends, and the loss sweep after it.
SpeakerTimeline sessionTones(Cycles titleEnd) {
  SpeakerTimeline timeline;
  for (const auto& c : boardRow()) timeline.push_back({titleEnd + c.at, c.divisor});
  const Cycles sweepStart = titleEnd + 1100 * kPlayerTickCycles;
  for (const auto& c : lossSweep()) timeline.push_back({sweepStart + c.at, c.divisor});
  return timeline;
}

// The moments of a session: the title's end, the end of its sound and of the whole; from where
// the title's wake-ups and the guess field's are counted.
struct SessionMoments {
  Cycles titleEnd, soundEnd, end, quietFrom, fieldFrom;
};

SessionMoments momentsOf(Cycles titleEnd, const SpeakerTimeline& timeline) {
  const Cycles soundEnd = timeline.back().at, end = soundEnd + 3 * kPitHz;
  return {titleEnd, soundEnd, end, titleEnd > 2 * kPitHz ? titleEnd - 3 * kPitHz / 2 : 0,
          end - 3 * kPitHz / 2};
}

// What a session's frames counted: the sound threads' wake-ups in the title's warm-up, in its
// quiet end and in the guess field, and the process's CPU time when the sound began.
struct SessionCounts {
  long warmUpWakeups = 0, titleWakeups = 0, fieldWakeups = 0;
  std::vector<long> openingWakeups;  // in each half second of the title's first three
  double cpuBefore = 0;
};

// The title's first seconds, where the warm-up and a sound server's first start fall, counted
// half a second at a time.
constexpr Cycles kOpeningStep = kPitHz / 2;
constexpr int kOpeningSteps = 6;

// Hands the output the tone changes due before the frame that begins at `frame` ends.
void sendDueTones(SoundOutput& out, const SpeakerTimeline& timeline, std::size_t& next, Cycles frame) {
  for (; next < timeline.size() && timeline[next].at < frame + kFrameCycles; ++next) {
    if (timeline[next].divisor)
      out.toneStarted(timeline[next].at, timeline[next].divisor, 1000);
    else
      out.stopped(timeline[next].at, false);
  }
}

// Plays the session frame by frame, the clock synced at each, from `start`.
SessionCounts playSession(SoundOutput& out, const SpeakerTimeline& timeline, const SessionMoments& at,
                          Nanoseconds start) {
  const auto reaches = [](Cycles frame, Cycles moment) {
    return frame < moment && frame + kFrameCycles >= moment;
  };
  SessionCounts counts;
  std::size_t next = 0;
  long switchesAt = soundThreadSwitches(), openingAt = switchesAt;
  for (Cycles frame = 0; frame < at.end; frame += kFrameCycles) {
    sleepUntilNs(start + cyclesToNs(std::int64_t(frame)));
    out.syncClock(frame, monotonicNs());
    sendDueTones(out, timeline, next, frame);
    const Cycles step = (counts.openingWakeups.size() + 1) * kOpeningStep;
    if (at.titleEnd >= kOpeningSteps * kOpeningStep && counts.openingWakeups.size() < kOpeningSteps &&
        reaches(frame, step)) {
      const long switches = soundThreadSwitches();
      counts.openingWakeups.push_back(switches - openingAt);
      openingAt = switches;
    }
    if (reaches(frame, at.quietFrom)) {
      counts.warmUpWakeups = soundThreadSwitches() - switchesAt;
      switchesAt += counts.warmUpWakeups;
    }
    if (reaches(frame, at.titleEnd)) {
      counts.titleWakeups = soundThreadSwitches() - switchesAt;
      counts.cpuBefore = cpuSeconds();
    }
    if (reaches(frame, at.fieldFrom)) switchesAt = soundThreadSwitches();
  }
  counts.fieldWakeups = soundThreadSwitches() - switchesAt;
  return counts;
}

void printSessionFigures(const SessionCounts& counts, const SessionMoments& at, const SoundOutputStats& s) {
  const double playing = double(cyclesToNs(std::int64_t(at.soundEnd - at.titleEnd))) / 1e9;
  const double cpu = cpuSeconds() - counts.cpuBefore;
  const double measured = double(cyclesToNs(std::int64_t(at.titleEnd - at.quietFrom))) / 1e9;
  if (at.quietFrom > 0)
    std::printf(
        "  sound threads' wake-ups: %ld in the title's first %.1f s; then %.1f a second at the title, %.1f "
        "in the"
        " guess field after the sound\n",
        counts.warmUpWakeups, double(at.quietFrom) / kPitHz, double(counts.titleWakeups) / measured,
        double(counts.fieldWakeups) / 1.5);
  if (!counts.openingWakeups.empty()) {
    long sum = 0;
    std::printf("  sound threads' wake-ups in each half second of the title's first %.0f s:",
                double(kOpeningSteps * kOpeningStep) / kPitHz);
    for (const long n : counts.openingWakeups) {
      std::printf(" %ld", n);
      sum += n;
    }
    std::printf(" (%.1f a second)\n", double(sum) / (double(kOpeningSteps * kOpeningStep) / kPitHz));
  }
  std::printf(
      "  latency, the output's own figure: mean %.1f ms, max %.1f ms; underruns %ld; clock jumps %ld;"
      " events dropped %ld; the whole process %.2f %% of one core while playing\n",
      s.latencyMeanMs, s.latencyMaxMs, s.underruns, s.clockJumps, s.droppedEvents, 100 * cpu / playing);
}

// The moments the row's five tones began in the recording of the sink's monitor, against the
// moments they were due.
void printRecordedLatency(MonitorRecording& recording, Nanoseconds start, Cycles titleEnd) {
  const std::vector<Nanoseconds> onsets = recording.onsets();
  if (onsets.size() < 5) {
    std::printf("  recording: %zu stretches of sound, not the row's five\n", onsets.size());
    return;
  }
  double sum = 0, most = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    const Nanoseconds due = start + cyclesToNs(std::int64_t(titleEnd + k * 198 * kPlayerTickCycles));
    const double ms = double(onsets[k] - due) / 1e6;
    sum += ms;
    most = std::max(most, ms);
    if (k == 0) std::printf("  latency in the recording of the sink's monitor: first tone %.1f ms", ms);
  }
  std::printf(", the row's five tones mean %.1f ms, max %.1f ms\n", sum / 5, most);
}

// A session as the game has one: a title, the clock synced at every frame and nothing asked (four
// seconds, or a tenth of one as a program that sounds at once has); a board row with its tones
// and rests and the loss sweep; then three seconds of guess field. The sound threads' wake-ups
// are counted in the first two and a half seconds of a four-second title (the output's warm-up,
// and a sound server's first start), in its last second and a half, and in the last second and
// a half of the guess field; the latency is the output's own figure, and where the sink's
// monitor is recorded, the moments the row's five tones began in the recording against the
// moments they were due.
void measurePath(const SoundPath& path, const std::filesystem::path& dir) {
  std::ofstream(dir / "asound.conf") << path.alsaConfig;
  setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  std::optional<MonitorRecording> recording;
  if (path.recorded) recording.emplace();
  std::unique_ptr<SoundOutput> out = openSoundOutput(path.choice);
  std::printf("\n%s, the first tone %.1f s after the open: %s\n", path.name, double(path.title) / kPitHz,
              out->description().c_str());
  auto* streaming = dynamic_cast<StreamingSoundOutput*>(out.get());
  if (!streaming) return;

  const SpeakerTimeline timeline = sessionTones(path.title);
  const SessionMoments at = momentsOf(path.title, timeline);
  const Nanoseconds start = monotonicNs();
  const SessionCounts counts = playSession(*out, timeline, at, start);
  printSessionFigures(counts, at, streaming->stats());
  out.reset();
  if (recording) printRecordedLatency(*recording, start, at.titleEnd);
}

void measureSoundPaths() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/kalbosh-audio-bench-XXXXXX";
  if (!mkdtemp(pattern)) return;
  const fs::path dir = pattern;
  {
    PrivatePulse pulse(dir);
    const std::string nullDevice = "pcm.!default { type null }\n";
    const std::string pulsePlugin = "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
    std::printf("\nThe sound output on each path (a PulseAudio server of the bench's own%s)\n",
                pulse.up() ? "" : " did not start: its paths are silent");
    for (const Cycles title : {4 * kPitHz, kPitHz / 10}) {
      measurePath({"ALSA into a null device", SoundChoice::alsa, nullDevice.c_str(), false, title}, dir);
      if (!pulse.up()) continue;
      measurePath({"ALSA through its PulseAudio plugin", SoundChoice::alsa, pulsePlugin.c_str(), true, title},
                  dir);
      measurePath({"PulseAudio's simple API (--sound pulse)", SoundChoice::pulse, "", true, title}, dir);
    }
  }
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  measureSoundPaths();
  return 0;
}
