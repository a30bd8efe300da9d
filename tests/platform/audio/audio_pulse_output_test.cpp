// A session played through a real PulseAudio server, as a desktop user has one: the test starts
// its own server with a private runtime folder and home, a null sink and nothing else; ALSA has
// no usable device, so the output falls back to Pulse. The sink's monitor is recorded with parec
// and the recording is measured against the tones the session played.

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/sound_output.h"
#include "platform/audio/streaming_sound_output.h"
#include "tests/platform/audio/audio_board_session.h"
#include "tests/support/audio_paced_play.h"
#include "tests/support/audio_signal_analysis.h"
#include "tests/support/background_call.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

extern char** environ;

namespace kalbosh {
namespace {

using namespace kalbosh::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process with its standard output (and error) sent to files; killed when dropped.
class Child {
 public:
  Child(std::vector<std::string> args, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { stop(); }
  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ < 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ >= 0;
  }
  void stop() {
    if (pid_ < 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::uintmax_t sizeOf(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

class PulseOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(dir / "client.conf") << "autospawn = no\n";
    std::ofstream(dir / "asound.conf") << "# no devices at all\n";
    env.set("HOME", (dir / "home").string());
    env.set("XDG_RUNTIME_DIR", (dir / "runtime").string());
    env.set("PULSE_RUNTIME_PATH", (dir / "runtime").string());
    env.set("PULSE_CLIENTCONFIG", (dir / "client.conf").string());
    env.set("ALSA_CONFIG_PATH", (dir / "asound.conf").string());
    env.set("PULSE_SERVER", std::nullopt);

    // --system=no lets it run as root too, as a server of that user alone.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): the null sink's arguments are one string
    server_.emplace(
        std::vector<std::string>{"pulseaudio", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "-n",
                                 "--use-pid-file=no", "--log-target=stderr", "-L",
                                 "module-native-protocol-unix auth-anonymous=1", "-L",
                                 "module-null-sink sink_name=kalbosh_test rate=48000 "
                                 "channels=1 format=s16le"},
        dir / "server.out", dir / "server.log");
    // NOLINTEND(bugprone-suspicious-missing-comma)
    const bool up =
        waitFor([&] { return !server_->running() || fs::exists(dir / "runtime" / "native"); }, 20s, 10ms);
    if (!up || !server_->running())
      GTEST_SKIP() << "pulseaudio cannot start here: " << readFile(dir / "server.log");

    ASSERT_NO_FATAL_FAILURE(startRecorder());
  }
  // A recording of the sink's monitor from now on, in a file of its own.
  void startRecorder() {
    recorder_.reset();
    capture_ = dir / ("capture" + std::to_string(++recordings_) + ".raw");
    recorder_.emplace(std::vector<std::string>{"parec", "--device=kalbosh_test.monitor", "--format=s16le",
                                               "--rate=48000", "--channels=1", "--raw", "--latency-msec=10"},
                      capture_, dir / "parec.log");
    // The monitor of a null sink that is never suspended delivers silence from the start.
    ASSERT_TRUE(waitFor([&] { return sizeOf(capture_) > 0; }, 20s, 10ms)) << readFile(dir / "parec.log");
  }
  void TearDown() override {
    recorder_.reset();
    server_.reset();
  }
  // Everything recorded up to some time after the output has finished.
  std::vector<std::int16_t> recorded() {
    const auto until = sizeOf(capture_) + 2 * 48000 / 2;  // half a second more
    EXPECT_TRUE(waitFor([&] { return sizeOf(capture_) >= until; }, 20s, 10ms));
    recorder_.reset();
    return rawSamples(capture_);
  }

  TempDir dir;
  ScopedEnvironment env;
  fs::path capture_;
  std::optional<Child> server_, recorder_;
  int recordings_ = 0;
};

TEST_F(PulseOutput, PlaysTheBoardsTonesAndTheLossSweepAtTheirPitchAndLength) {
  const BoardSession session;
  ASSERT_NO_FATAL_FAILURE(playThroughSystemOutput(session.calls, session.end, "PulseAudio (simple API)"));
  session.expectHeardIn(recorded());
}

// A device that passes everything on, but holds the sound thread up for 20 ms before a write
// once every 0.3 s of sound, a little longer than a loaded machine holds up a thread of ordinary
// priority (beside four busy loops on two cores, by up to 16 ms). Every hold-up is heard, as a
// tone cut or a rest made longer, when the device runs dry.
class HeldUpSink : public PcmSink {
 public:
  explicit HeldUpSink(std::unique_ptr<PcmSink> sink) : sink_(std::move(sink)) {}
  bool write(const std::int16_t* samples, std::size_t count) override {
    if ((sinceHeld_ += count) >= 14400) {
      sinceHeld_ = 0;
      std::this_thread::sleep_for(20ms);
    }
    return sink_->write(samples, count);
  }
  long queued() override { return sink_->queued(); }
  std::size_t bufferSamples() const override { return sink_->bufferSamples(); }
  std::size_t blockSamples() const override { return sink_->blockSamples(); }
  long underruns() const override { return sink_->underruns(); }
  void pause() override { sink_->pause(); }
  void finish() override { sink_->finish(); }
  std::string description() const override { return sink_->description(); }

 private:
  std::unique_ptr<PcmSink> sink_;
  std::size_t sinceHeld_ = 0;
};

// Whether the check fails nothing; its failures are kept from the test.
bool passesQuietly(const std::function<void()>& check) {
  ::testing::TestPartResultArray failures;
  {
    const ::testing::ScopedFakeTestPartResultReporter quiet(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    check();
  }
  return failures.size() == 0;
}

// The sound thread held up now and then, through the server's own API and through ALSA's plugin
// for it: the server never runs out, and every tone sounds whole, in its rhythm. A loaded machine
// holds the thread up as well, on top of the test's hold-ups, so a tone cut in one play may be the
// machine's; cut in each of three plays it is the output's (one that rode out 15 ms cut a tone in
// every play).
TEST_F(PulseOutput, ASoundThreadHeldUpNowAndThenCutsNoTone) {
  constexpr int kPlays = 3;
  struct Path {
    std::unique_ptr<PcmSink> (*open)(std::string&);
    const char* alsaConfig;
    const char* description;
  };
  for (const Path& path : {Path{&openPulseSink, "", "PulseAudio (simple API)"},
                           Path{&openAlsaSink, "pcm.!default { type pulse }\nctl.!default { type pulse }\n",
                                "ALSA (default device)"}}) {
    SCOPED_TRACE(path.description);
    std::ofstream(dir / "asound.conf") << path.alsaConfig;
    const BoardSession session;
    for (int play = 1; play <= kPlays; ++play) {
      if (!recorder_) {
        ASSERT_NO_FATAL_FAILURE(startRecorder());
      }
      {
        StreamingSoundOutput out(
            [&](std::string& error) -> std::unique_ptr<PcmSink> {
              auto sink = path.open(error);
              if (!sink) return nullptr;
              return std::make_unique<HeldUpSink>(std::move(sink));
            },
            monotonicNs() + kSoundOpenDeadlineNs);
        ASSERT_EQ(out.description(), path.description);
        playPaced(out, session.calls, session.end);
      }
      const auto heard = recorded();
      if (play == kPlays) {
        session.expectHeardIn(heard);
      } else if (passesQuietly([&] { session.expectHeardIn(heard); })) {
        break;
      }
    }
  }
}

TEST_F(PulseOutput, AToneEndsAfterItsLengthWithoutAStop) {
  const LoneTone tone;
  {
    auto out = openSoundOutput();
    ASSERT_EQ(out->description(), "PulseAudio (simple API)");
    playPaced(*out, tone.calls, tone.end);
  }
  tone.expectHeardIn(recorded());
}

// A title waiting for a key, the game syncing its clock at every frame: after its warm-up the
// output pauses the stream and nothing more is written, through the server's own API and through
// ALSA's plugin for it; the first tone starts the stream again.
TEST_F(PulseOutput, BeforeTheFirstToneTheStreamIsPausedOnEitherPath) {
  struct Path {
    SoundChoice choice;
    const char* alsaConfig;
    const char* description;
  };
  for (const Path& path :
       {Path{SoundChoice::pulse, "", "PulseAudio (simple API)"},
        Path{SoundChoice::alsa, "pcm.!default { type pulse }\nctl.!default { type pulse }\n",
             "ALSA (default device)"}}) {
    SCOPED_TRACE(path.description);
    std::ofstream(dir / "asound.conf") << path.alsaConfig;
    auto out = openSoundOutput(path.choice);
    ASSERT_EQ(out->description(), path.description);
    const auto& streaming = dynamic_cast<const StreamingSoundOutput&>(*out);
    Cycles frame = 0;
    out->syncClock(frame, monotonicNs());
    ASSERT_TRUE(waitFor([&] { return streaming.stats().pauses >= 1; }, 20s, 1ms));
    const std::uint64_t written = streaming.stats().samplesWritten;
    for (int k = 0; k < 100; ++k) out->syncClock(frame += kFrameCycles, monotonicNs());
    EXPECT_EQ(streaming.stats().samplesWritten, written) << "written while resting";
    out->toneStarted(frame, divisorOf(800), 100);
    EXPECT_TRUE(waitFor([&] { return streaming.stats().samplesWritten > written; }, 20s, 1ms));
  }
}

// The server stops taking samples in the middle of a tone (SIGSTOP, as a debugger or a frozen
// session does): the output's close does not wait for it beyond its deadline.
TEST_F(PulseOutput, AServerStoppedDuringAToneDoesNotHoldTheClose) {
  auto out = openSoundOutput();
  ASSERT_EQ(out->description(), "PulseAudio (simple API)");
  playPaced(*out, {{kPitHz / 10, divisorOf(800), 1000}}, kPitHz / 5);
  ASSERT_EQ(kill(server_->pid(), SIGSTOP), 0);
  testing::BackgroundCall closing([&] { out.reset(); });
  const bool returned = closing.returnedWithin(20s);
  kill(server_->pid(), SIGCONT);  // lets a close that waited for it end, and the server go
  closing.join();
  EXPECT_TRUE(returned) << "the close waited for the stopped server";
}

}  // namespace
}  // namespace kalbosh
