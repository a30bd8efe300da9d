#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/speaker_synth.h"
#include "platform/files/output_file.h"
#include "platform/files/shown_name.h"

namespace kalbosh {
namespace {

void put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool writeSpeakerWav(const std::filesystem::path& path, const SpeakerTimeline& timeline, Cycles end,
                     std::string& error) {
  const std::uint64_t samples = synthesisedLength(end);
  const std::uint64_t dataBytes = samples * 2;
  if (dataBytes > 0xFFFFFFFFull - 36) {
    error = shownName(path.string()) + ": the run is too long for a WAV file";
    return false;
  }
  OutputFile out;
  if (!out.open(path, error)) return false;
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
  if (!out.write(bytes.data(), bytes.size(), error)) return false;

  SpeakerSynth synth;
  primeSpeakerSynth(synth, timeline, end);
  std::vector<std::int16_t> block(8192);
  for (std::uint64_t left = samples; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    synth.render(block.data(), n);
    bytes.clear();
    for (std::size_t i = 0; i < n; ++i) put16(bytes, static_cast<std::uint16_t>(block[i]));
    if (!out.write(bytes.data(), bytes.size(), error)) return false;
    left -= n;
  }
  return out.commit(error);
}

}  // namespace kalbosh
