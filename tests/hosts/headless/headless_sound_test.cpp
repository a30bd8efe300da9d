// The headless runner's `sound FILE.wav`: the synthesised sound of the whole run, written when
// the run ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "hosts/headless/headless_runner.h"
#include "tests/support/audio_signal_analysis.h"

namespace kalbosh {
namespace {

using namespace kalbosh::testing;
namespace fs = std::filesystem;

// The defaults stand for a file that could not be read as a WAV: a missing or short one leaves the
// tags empty and the numbers zero, so the test fails on its expectations rather than on a read out
// of range.
struct Wav {
  std::string riff, wave, fmt, data;
  std::uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
  std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  std::size_t fileSize = 0;
  std::vector<std::int16_t> samples;
};

Wav readWav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string b = read.str();
  Wav w;
  w.fileSize = b.size();
  // The header fields below sit at fixed offsets up to byte 43. A missing file reads as an empty
  // string and leaves here too, with only fileSize set.
  if (b.size() < 44) return w;
  // Little-endian, and through uint8_t first: a plain char of 0x80 or more may be negative and
  // would fill the upper bits. The bytes 80 BB give 0xBB80, which is 48000.
  auto u16 = [&](std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
  w.riff = b.substr(0, 4);
  w.riffSize = u32(4);
  w.wave = b.substr(8, 4);
  w.fmt = b.substr(12, 4);
  w.fmtSize = u32(16);
  w.format = u16(20);
  w.channels = u16(22);
  w.rate = u32(24);
  w.byteRate = u32(28);
  w.blockAlign = u16(32);
  w.bits = u16(34);
  w.data = b.substr(36, 4);
  w.dataSize = u32(40);
  // Runs to the end of the file and not to dataSize, so that comparing the two sizes later is a
  // real check of the header.
  for (std::size_t at = 44; at + 1 < b.size(); at += 2)
    w.samples.push_back(static_cast<std::int16_t>(u16(at)));
  return w;
}

class HeadlessSound : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder. The title stream closes as the constructor ends, so the picture is on disk before any
  // script runs.
  HeadlessSound() {
    dir = fs::temp_directory_path() / ("kalbosh-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A title picture filling the page.
    std::ofstream title(dir / "KALBOSH.QZ1", std::ios::binary);
    const unsigned char header[] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};
    title.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 2000; ++i) title << 'T' << '\x1E';
  }
  ~HeadlessSound() override { fs::remove_all(dir); }

  // Replaces out and err with what this run wrote and returns its status: the tests expect 0 for a
  // full run, 1 for a sound file that cannot be written and 2 for a malformed command.
  int run(const std::string& script, std::string& out, std::string& err) {
    std::istringstream in(script);
    std::ostringstream o, e;
    const int status = runHeadlessScript(in, o, e, dir);
    out = o.str();
    err = e.str();
    return status;
  }

  fs::path dir;
};

TEST_F(HeadlessSound, WritesTheWholeRunsSoundWhenTheRunEnds) {
  const fs::path wav = dir / "guess.wav";
  std::string out, err;
  // Against the first game's secret word at this time, SHIRT, CRANE marks white, orange, white,
  // white, white.
  ASSERT_EQ(
      run("sound " + wav.string() +
              "\n"
              "clock 12:00:00.50\nidle\nkey Space\nidle\ntype crane\nkey Enter\nidle\nwait 2000\ncursor\n",
          out, err),
      0)
      << err;
  EXPECT_EQ(out, "cursor 23 38\nrunning\n");

  const Wav w = readWav(wav);
  EXPECT_EQ(w.riff, "RIFF");
  EXPECT_EQ(w.wave, "WAVE");
  EXPECT_EQ(w.fmt, "fmt ");
  EXPECT_EQ(w.fmtSize, 16u);
  EXPECT_EQ(w.format, 1);  // PCM
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.rate, 48000u);
  EXPECT_EQ(w.byteRate, 96000u);
  EXPECT_EQ(w.blockAlign, 2);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.data, "data");
  EXPECT_EQ(w.dataSize, w.samples.size() * 2);
  // The RIFF size leaves out the tag and the size field themselves, 8 bytes.
  EXPECT_EQ(w.riffSize, w.fileSize - 8);

  const auto found = soundings(w.samples);
  ASSERT_EQ(found.size(), 5u);
  const int hz[] = {99, 400, 99, 99, 99};
  const double boxSamples = samplesOfCycles(198 * kPlayerTickCycles);
  for (std::size_t k = 0; k < found.size(); ++k) {
    SCOPED_TRACE(k);
    // The pitch heard is that of a whole divisor, not of the round number: 1193180 / 400 is cut to
    // 2982, and 1193180 / 99 to 12052.
    const double expected = frequencyOfDivisor(static_cast<std::uint16_t>(1193180 / hz[k]));
    // 240 samples, 5 ms at 48000 a second, are left out at each end so that the edges of the tone
    // do not disturb the count of crossings.
    EXPECT_NEAR(crossingFrequency(w.samples, found[k].first + 240, found[k].last - 240), expected,
                expected * 0.005);
    EXPECT_NEAR(found[k].halfLength(), samplesOfCycles(66 * kPlayerTickCycles), 0.2e-3 * kRate);
    if (k > 0) {
      EXPECT_NEAR(double(found[k].first - found[k - 1].first), boxSamples, 1.0);
    }
  }
  // The file runs to the end of the script: more than the 2 s waited after the row began.
  EXPECT_GT(w.samples.size(), found[0].first + std::size_t{2} * 48000);
}

TEST_F(HeadlessSound, AFileThatCannotBeWrittenIsReported) {
  std::string out, err;
  EXPECT_EQ(run("sound " + (dir / "no-such-folder" / "x.wav").string() + "\nwait 10\n", out, err), 1);
  EXPECT_NE(err.find("no-such-folder"), std::string::npos) << err;
}

TEST_F(HeadlessSound, TheCommandNeedsOneFileName) {
  for (const char* script : {"sound\n", "sound a.wav b.wav\n"}) {
    std::string out, err;
    EXPECT_EQ(run(std::string("wait 10\n") + script, out, err), 2) << script;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace kalbosh
