// PulseAudio's simple API through dlopen, for machines with the sound server but without ALSA's
// library. The few functions and records used are declared here.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/runtime_library.h"

namespace kalbosh {
namespace {

struct pa_simple;
// libpulse reads this through a pointer as its own pa_sample_spec, so the order and widths of the
// fields must stay as they are. The same holds for PaBufferAttr.
struct PaSampleSpec {
  int format;
  std::uint32_t rate;
  std::uint8_t channels;
};
struct PaBufferAttr {
  std::uint32_t maxlength, tlength, prebuf, minreq, fragsize;
};
constexpr int kPaStreamPlayback = 1;  // PA_STREAM_PLAYBACK
constexpr int kPaSampleS16Le = 3;     // PA_SAMPLE_S16LE
// All bits set leaves a buffer attribute to the server's default.
constexpr std::uint32_t kPaDefault = 0xFFFFFFFFu;

struct PulseLibrary {
  RuntimeLibrary library;
  // dlsym checks no types: each signature here has to match the library's by hand, or the call
  // corrupts its arguments.
  pa_simple* (*simpleNew)(const char*, const char*, int, const char*, const char*, const PaSampleSpec*,
                          const void*, const PaBufferAttr*, int*) = nullptr;
  int (*simpleWrite)(pa_simple*, const void*, std::size_t, int*) = nullptr;
  std::uint64_t (*simpleGetLatency)(pa_simple*, int*) = nullptr;
  int (*simpleDrain)(pa_simple*, int*) = nullptr;
  void (*simpleFree)(pa_simple*) = nullptr;
  const char* (*strerror)(int) = nullptr;

  bool load(std::string& error) {
    if (!library.open("libpulse-simple.so.0", error)) return false;
    std::string noStrerror;
    // Optional, so its failure goes to a throwaway string and leaves `error` untouched; reason()
    // then falls back to the bare number. The binds below are required, and the first one missing
    // stops the chain and is the one reported.
    library.bind(strerror, "pa_strerror", noStrerror);  // from libpulse, loaded along with the simple API
    return library.bind(simpleNew, "pa_simple_new", error) &&
           library.bind(simpleWrite, "pa_simple_write", error) &&
           library.bind(simpleGetLatency, "pa_simple_get_latency", error) &&
           library.bind(simpleDrain, "pa_simple_drain", error) &&
           library.bind(simpleFree, "pa_simple_free", error);
  }
  std::string reason(int code) const { return strerror ? strerror(code) : "error " + std::to_string(code); }
};

class PulseSink : public PcmSink {
 public:
  PulseSink(std::unique_ptr<PulseLibrary> lib, pa_simple* stream, std::size_t buffer, std::size_t block)
      : lib_(std::move(lib)), stream_(stream), buffer_(buffer), block_(block) {}
  ~PulseSink() override { finish(); }

  bool write(const std::int16_t* samples, std::size_t count) override {
    int code = 0;
    return stream_ && lib_->simpleWrite(stream_, samples, count * sizeof(std::int16_t), &code) == 0;
  }
  long queued() override {
    int code = 0;
    if (!stream_) return -1;
    const std::uint64_t us = lib_->simpleGetLatency(stream_, &code);
    if (code != 0 || us == static_cast<std::uint64_t>(-1)) return -1;
    return static_cast<long>(us * 48000 / 1000000);
  }
  std::size_t bufferSamples() const override { return buffer_; }
  std::size_t blockSamples() const override { return block_; }
  long underruns() const override { return 0; }  // the server fills gaps itself and does not say
  void pause() override {
    // Played out, the stream waits for a buffer's worth (its prebuffer) before it plays again.
    int code = 0;
    if (stream_) lib_->simpleDrain(stream_, &code);
  }
  void finish() override {
    if (!stream_) return;
    int code = 0;
    lib_->simpleDrain(stream_, &code);
    lib_->simpleFree(stream_);
    stream_ = nullptr;
  }
  std::string description() const override { return "PulseAudio (simple API)"; }

 private:
  std::unique_ptr<PulseLibrary> lib_;
  pa_simple* stream_;
  std::size_t buffer_, block_;
};

}  // namespace

std::unique_ptr<PcmSink> openPulseSink(std::string& error) {
  auto lib = std::make_unique<PulseLibrary>();
  if (!lib->load(error)) return nullptr;
  const PaSampleSpec format{kPaSampleS16Le, 48000, 1};
  const std::size_t buffer = 48000 * kDeviceLatencyMicroseconds / 1000000;
  const std::size_t block = 48000 * kDeviceBlockMicroseconds / 1000000;
  // The server asks for more once a block's room is free (its minimum request), so that the
  // stream is topped up a block at a time and stays nearly full.
  auto bytes = [](std::size_t samples) { return static_cast<std::uint32_t>(samples * sizeof(std::int16_t)); };
  const PaBufferAttr attr{kPaDefault, bytes(buffer), kPaDefault, bytes(block), kPaDefault};
  int code = 0;
  pa_simple* stream = lib->simpleNew(nullptr, "Kalbosh", kPaStreamPlayback, nullptr, "PC speaker", &format,
                                     nullptr, &attr, &code);
  if (!stream) {
    error = "PulseAudio: " + lib->reason(code);
    return nullptr;
  }
  return std::make_unique<PulseSink>(std::move(lib), stream, buffer, block);
}

}  // namespace kalbosh
