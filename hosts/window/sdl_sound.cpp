#include "hosts/window/sdl_sound.h"

#include <SDL.h>

#include <algorithm>

#include "platform/audio/streaming_sound_output.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {
namespace {

constexpr int kRate = 48000;
// SDL takes the queue in chunks of this many samples, 10 ms: a whole number of milliseconds,
// so that its disk driver writes them at the pace they play.
constexpr Uint16 kChunkSamples = 480;
// The queue holds at most what every device is asked to hold (eight chunks), so that a sound
// thread held up on a busy machine finds SDL still playing what it queued.
constexpr std::size_t kQueueSamples = std::size_t(kRate) * kDeviceLatencyMicroseconds / 1'000'000;

Nanoseconds samplesNs(std::size_t samples) {
  return static_cast<Nanoseconds>(samples) * 1'000'000'000 / kRate;
}

class SdlSink : public PcmSink {
 public:
  ~SdlSink() override { finish(); }

  bool open(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kChunkSamples;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
      error = std::string("none (silent): SDL: ") + SDL_GetError();
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    description_ = std::string("SDL (") + (driver ? driver : "unknown") + ")";
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool write(const std::int16_t* samples, std::size_t count) override {
    // Closed to rest in a silence: opened again for the sound that ends it.
    if (device_ == 0) {
      std::string error;
      if (!open(error)) return false;
    }
    for (;;) {
      const std::size_t held = queuedSamples();
      if (held + count <= kQueueSamples) break;
      sleepUntilNs(monotonicNs() + std::max<Nanoseconds>(samplesNs(held + count - kQueueSamples), 1'000'000));
    }
    return SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(std::int16_t))) == 0;
  }
  long queued() override { return static_cast<long>(queuedSamples()); }
  std::size_t bufferSamples() const override { return kQueueSamples; }
  std::size_t blockSamples() const override { return kChunkSamples; }
  long underruns() const override { return 0; }  // SDL fills a gap with silence and does not say
  // A paused SDL device still runs its thread: the device is closed instead, so that a silent
  // game costs no wake-ups, and opened again by the next write.
  void pause() override { close(); }
  void finish() override { close(); }
  std::string description() const override { return description_; }

 private:
  std::size_t queuedSamples() const {
    return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
  }
  // Plays what is queued, and the chunk SDL took last, then closes.
  void close() {
    if (device_ == 0) return;
    while (const std::size_t held = queuedSamples()) sleepUntilNs(monotonicNs() + samplesNs(held));
    sleepUntilNs(monotonicNs() + 2 * samplesNs(kChunkSamples));
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  SDL_AudioDeviceID device_ = 0;
  std::string description_;
};

}  // namespace

std::optional<WindowSound> windowSoundNamed(std::string_view name) {
  if (name == "auto") return WindowSound::automatic;
  if (name == "sdl") return WindowSound::sdl;
  if (name == "none") return WindowSound::none;
  return std::nullopt;
}

std::unique_ptr<PcmSink> openSdlSink(std::string& error) {
  auto sink = std::make_unique<SdlSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

std::unique_ptr<SoundOutput> openWindowSound(WindowSound choice) {
  std::string unavailable;
  if (choice == WindowSound::none)
    unavailable = "none (silent)";
  else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    unavailable = std::string("none (silent): SDL: ") + SDL_GetError();
  auto open = [unavailable](std::string& error) -> std::unique_ptr<PcmSink> {
    if (!unavailable.empty()) {
      error = unavailable;
      return nullptr;
    }
    return openSdlSink(error);
  };
  return std::make_unique<StreamingSoundOutput>(open, monotonicNs() + kSoundOpenDeadlineNs);
}

}  // namespace kalbosh
