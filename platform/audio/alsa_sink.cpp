// ALSA through dlopen: the few functions used are declared here, so that neither the build nor
// the machine needs the library's development files, and a machine without it still plays
// (silently).

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <memory>
#include <string>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/runtime_library.h"

namespace kalbosh {
namespace {

struct snd_pcm_t;
using snd_pcm_uframes_t = unsigned long;
using snd_pcm_sframes_t = long;

constexpr int kStreamPlayback = 0;       // SND_PCM_STREAM_PLAYBACK
constexpr int kOpenNonBlock = 1;         // SND_PCM_NONBLOCK
constexpr int kFormatS16Le = 2;          // SND_PCM_FORMAT_S16_LE
constexpr int kAccessRwInterleaved = 3;  // SND_PCM_ACCESS_RW_INTERLEAVED

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

struct AlsaLibrary {
  RuntimeLibrary library;
  int (*pcmOpen)(snd_pcm_t**, const char*, int, int) = nullptr;
  int (*pcmNonblock)(snd_pcm_t*, int) = nullptr;
  int (*pcmSetParams)(snd_pcm_t*, int, int, unsigned, unsigned, int, unsigned) = nullptr;
  int (*pcmGetParams)(snd_pcm_t*, snd_pcm_uframes_t*, snd_pcm_uframes_t*) = nullptr;
  snd_pcm_sframes_t (*pcmWritei)(snd_pcm_t*, const void*, snd_pcm_uframes_t) = nullptr;
  int (*pcmRecover)(snd_pcm_t*, int, int) = nullptr;
  int (*pcmDelay)(snd_pcm_t*, snd_pcm_sframes_t*) = nullptr;
  int (*pcmDrain)(snd_pcm_t*) = nullptr;
  int (*pcmPrepare)(snd_pcm_t*) = nullptr;
  int (*pcmClose)(snd_pcm_t*) = nullptr;
  const char* (*strerror)(int) = nullptr;
  int (*setErrorHandler)(ErrorHandler) = nullptr;

  bool load(std::string& error) {
    if (!library.open("libasound.so.2", error)) return false;
    return library.bind(pcmOpen, "snd_pcm_open", error) &&
           library.bind(pcmNonblock, "snd_pcm_nonblock", error) &&
           library.bind(pcmSetParams, "snd_pcm_set_params", error) &&
           library.bind(pcmGetParams, "snd_pcm_get_params", error) &&
           library.bind(pcmWritei, "snd_pcm_writei", error) &&
           library.bind(pcmRecover, "snd_pcm_recover", error) &&
           library.bind(pcmDelay, "snd_pcm_delay", error) && library.bind(pcmDrain, "snd_pcm_drain", error) &&
           library.bind(pcmPrepare, "snd_pcm_prepare", error) &&
           library.bind(pcmClose, "snd_pcm_close", error) && library.bind(strerror, "snd_strerror", error) &&
           library.bind(setErrorHandler, "snd_lib_error_set_handler", error);
  }
};

// The library reports its troubles on stderr, right across the game's screen; the reason that
// matters reaches description() instead.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink : public PcmSink {
 public:
  AlsaSink(std::unique_ptr<AlsaLibrary> lib, snd_pcm_t* pcm, std::size_t buffer, std::size_t block)
      : lib_(std::move(lib)), pcm_(pcm), buffer_(buffer), block_(block) {}
  ~AlsaSink() override { finish(); }

  // The device is written without blocking, and the thread sleeps for the time the rest needs to
  // find room: the library's own wait spins on ALSA's PulseAudio plugin with the blocks and buffer
  // asked for (the wait wakes at once while the plugin's room is below a period), a core's worth of
  // CPU whenever a write must wait, and one the real-time thread holds from everything else.
  bool write(const std::int16_t* samples, std::size_t count) override {
    std::size_t waited = 0;  // frames' time slept since the device last took any
    while (pcm_ && count > 0) {
      const snd_pcm_sframes_t written = lib_->pcmWritei(pcm_, samples, count);
      if (written == -EAGAIN || written == 0) {
        waited += waitForRoom(count, waited);
        continue;
      }
      if (written < 0) {
        if (written == -EPIPE) ++underruns_;
        if (written == -EINTR) continue;
        if (lib_->pcmRecover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      samples += written;
      count -= static_cast<std::size_t>(written);
      waited = 0;
    }
    return pcm_ != nullptr;
  }
  long queued() override {
    snd_pcm_sframes_t delay = 0;
    if (!pcm_ || lib_->pcmDelay(pcm_, &delay) < 0) return -1;
    return delay;
  }
  std::size_t bufferSamples() const override { return buffer_; }
  std::size_t blockSamples() const override { return block_; }
  long underruns() const override { return underruns_; }
  void pause() override {
    if (!pcm_) return;
    // Drained rather than left to run dry, which would count as an underrun; prepared, it
    // starts again when the next writes fill its buffer.
    drain();
    lib_->pcmPrepare(pcm_);
  }
  void finish() override {
    if (!pcm_) return;
    drain();
    lib_->pcmClose(pcm_);
    pcm_ = nullptr;
  }
  std::string description() const override { return "ALSA (default device)"; }

 private:
  // Sleeps for the time `frames` take to play, at most a block's: by then there is room for them,
  // or for part of them, in a device that plays. One that has taken nothing for its whole buffer's
  // time (`waited`) is not playing: a sound server not started yet (a fresh PulseAudio stream may
  // take nothing for a second or two) or held up. The thread then sleeps half the buffer at a go,
  // half the wake-ups meanwhile, and still finds room with half the buffer to play once the
  // device starts. The frames slept.
  std::size_t waitForRoom(std::size_t frames, std::size_t waited) const {
    std::size_t wait = std::clamp<std::size_t>(std::min(frames, block_), 48, 48000 / 50);
    if (waited >= buffer_) wait = std::max(wait, buffer_ / 2);
    const timespec pause{0, static_cast<long>(wait * 1'000'000'000 / 48000)};
    nanosleep(&pause, nullptr);
    return wait;
  }
  // A drain waits for the device to play out only when the device blocks.
  void drain() {
    lib_->pcmNonblock(pcm_, 0);
    lib_->pcmDrain(pcm_);
    lib_->pcmNonblock(pcm_, 1);
  }

  std::unique_ptr<AlsaLibrary> lib_;
  snd_pcm_t* pcm_;
  std::size_t buffer_, block_;
  long underruns_ = 0;
};

}  // namespace

std::unique_ptr<PcmSink> openAlsaSink(std::string& error) {
  auto lib = std::make_unique<AlsaLibrary>();
  if (!lib->load(error)) return nullptr;
  lib->setErrorHandler(&quietErrors);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so that a device held by another program fails at once instead of
  // holding up the start; it stays so, and write() waits for room itself.
  int rc = lib->pcmOpen(&pcm, "default", kStreamPlayback, kOpenNonBlock);
  if (rc < 0) {
    error = std::string("ALSA: ") + lib->strerror(rc);
    return nullptr;
  }
  snd_pcm_uframes_t buffer = 0, block = 0;
  if ((rc = lib->pcmSetParams(pcm, kFormatS16Le, kAccessRwInterleaved, 1, 48000, 1,
                              kDeviceLatencyMicroseconds)) < 0 ||
      (rc = lib->pcmGetParams(pcm, &buffer, &block)) < 0) {
    error = std::string("ALSA: ") + lib->strerror(rc);
    lib->pcmClose(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSink>(std::move(lib), pcm, buffer, block);
}

}  // namespace kalbosh
