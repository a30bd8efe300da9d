#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/speaker_synth.h"
#include "platform/files/output_file.h"
#include "platform/files/shown_name.h"

namespace kalbosh {
namespace {

constexpr std::size_t kBlockSamples = 8192;

// Low byte first whatever the host's order: 48000 (0xBB80) becomes 80 BB.
void put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<char> wavHeader(std::uint64_t dataBytes) {
  std::vector<char> bytes;
  putTag(bytes, "RIFF");
  put32(bytes, static_cast<std::uint32_t>(36 + dataBytes));
  putTag(bytes, "WAVE");
  putTag(bytes, "fmt ");
  put32(bytes, 16);
  put16(bytes, 1);  // PCM
  put16(bytes, 1);  // mono
  put32(bytes, static_cast<std::uint32_t>(kSampleRate));
  put32(bytes, static_cast<std::uint32_t>(kSampleRate * 2));
  put16(bytes, 2);   // bytes a frame
  put16(bytes, 16);  // bits a sample
  putTag(bytes, "data");
  put32(bytes, static_cast<std::uint32_t>(dataBytes));
  return bytes;
}

// The samples of the file, rendered a block at a time as soon as every change the block needs
// has come: the same samples as a synthesiser primed with the whole timeline gives
// (primeSpeakerSynth), since a block depends only on the changes before its horizon.
class WavSamples {
 public:
  WavSamples(OutputFile& out, Cycles end) : out_(out), end_(end), left_(synthesisedLength(end)) {}

  // A change of the timeline, in order; those from `end` on are not heard.
  void take(SpeakerChange change) {
    if (change.at < end_) apply(change);
  }
  // After the last change: the speaker off at `end`, and the rest of the samples.
  bool finish(std::string& error) {
    apply({end_, 0});
    while (left_ > 0 && error_.empty()) renderBlock();
    error = error_;
    return error_.empty();
  }

 private:
  std::size_t nextBlock() const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(left_, kBlockSamples));
  }

  void apply(SpeakerChange change) {
    change.at = std::max(change.at, latest_);  // as the synthesiser keeps a timeline in order
    latest_ = change.at;
    while (left_ > 0 && error_.empty() && synth_.horizon(nextBlock()) <= change.at) renderBlock();
    synth_.apply(change);
  }

  void renderBlock() {
    const std::size_t n = nextBlock();
    synth_.render(block_.data(), n);
    bytes_.clear();
    for (std::size_t i = 0; i < n; ++i) put16(bytes_, static_cast<std::uint16_t>(block_[i]));
    out_.write(bytes_.data(), bytes_.size(), error_);
    left_ -= n;
  }

  OutputFile& out_;
  Cycles end_;
  std::uint64_t left_;
  Cycles latest_ = 0;
  SpeakerSynth synth_;
  std::vector<std::int16_t> block_ = std::vector<std::int16_t>(kBlockSamples);
  std::vector<char> bytes_;
  std::string error_;
};

}  // namespace

bool writeSpeakerWav(const std::filesystem::path& path, const SpeakerTimeline& timeline, Cycles end,
                     std::string& error) {
  return writeSpeakerWav(
      path,
      [&timeline](const std::function<void(SpeakerChange)>& take) {
        for (const SpeakerChange& change : timeline) take(change);
      },
      end, error);
}

bool writeSpeakerWav(const std::filesystem::path& path, const SpeakerReplay& replay, Cycles end,
                     std::string& error) {
  const std::uint64_t dataBytes = synthesisedLength(end) * 2;
  if (dataBytes > 0xFFFFFFFFull - 36) {
    error = shownName(path.string()) + ": the run is too long for a WAV file";
    return false;
  }
  OutputFile out;
  if (!out.open(path, error)) return false;
  const std::vector<char> header = wavHeader(dataBytes);
  if (!out.write(header.data(), header.size(), error)) return false;
  WavSamples samples(out, end);
  replay([&samples](SpeakerChange change) { samples.take(change); });
  return samples.finish(error) && out.commit(error);
}

}  // namespace kalbosh
