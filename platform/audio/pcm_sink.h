#pragma once
// Where the samples go: a sound device opened through a library loaded at run time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kalbosh {

class PcmSink {
 public:
  virtual ~PcmSink() = default;
  // Hands over mono 16-bit samples at 48 kHz; may block while the device's buffer is full.
  // False when the device is gone for good.
  virtual bool write(const std::int16_t* samples, std::size_t count) = 0;
  // Samples handed over and not yet heard, where the device can tell; -1 where it cannot.
  virtual long queued() = 0;
  // Samples the device buffers, and the size of the blocks it takes.
  virtual std::size_t bufferSamples() const = 0;
  virtual std::size_t blockSamples() const = 0;
  // Underruns the device reported and recovered from.
  virtual long underruns() const = 0;
  // Plays what was handed over, then stands still until the next write, which starts the device
  // afresh once it holds a buffer's worth; a planned stop, not an underrun. A device that takes
  // a gap in its stream as silence needs nothing.
  virtual void pause() {}
  // Plays what was handed over, then closes.
  virtual void finish() = 0;
  virtual std::string description() const = 0;
};

// The ALSA library's default device (libasound.so.2). Null with a reason in `error` when the
// library does not load or the device does not open.
std::unique_ptr<PcmSink> openAlsaSink(std::string& error);
// PulseAudio's simple API (libpulse-simple.so.0).
std::unique_ptr<PcmSink> openPulseSink(std::string& error);

// How much the devices are asked to hold, which the output keeps them filled to: how long the
// sound thread may be held up before the speaker runs dry, and nearly all of the delay from a
// moment of machine time to its sound. On a loaded machine a thread of ordinary priority, and
// the sound library's and server's threads it waits on, are held up by 10 to 20 ms now and then;
// with 20 ms a PulseAudio server ran out in the middle of a tone now and then (it spends part of
// the buffer on its sink's own latency). 80 ms rides out stalls of some 45 ms there, through the
// server's API and through ALSA's plugin for it, and keeps the sound within the lag a viewer does
// not notice behind the picture (about 90 ms in all, against 30 before).
inline constexpr unsigned kDeviceLatencyMicroseconds = 80000;
// The blocks the output writes, where the device lets it choose: small, since the thread waits for
// room for a whole block, so that the device holds nearly all of its buffer when the thread is
// held up.
inline constexpr unsigned kDeviceBlockMicroseconds = 5000;

}  // namespace kalbosh
