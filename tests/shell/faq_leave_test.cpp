// Leaving the FAQ runs the whole start-up again, trap included: a title picture that has gone
// meanwhile ends the program with the missing-file message, not the default error report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/run_shell.h"
#include "tests/support/fake_ports.h"
#include "tests/support/page_text.h"
#include "tests/support/picture_folder.h"

namespace kalbosh {
namespace {

using testing::PageBytes;
using testing::PictureFolder;
using testing::rowText;
using testing::trimmedRow;

// A player who presses F1, then deletes the title picture while reading the FAQ, just as the key
// that leaves it is handed over.
struct KeysThatDeleteTheTitle : testing::FakeKeys {
  std::filesystem::path title;
  bool deleted = false;
  void collect(Cycles now, std::vector<PcKey>& out) override {
    const std::size_t before = out.size();
    testing::FakeKeys::collect(now, out);
    for (std::size_t i = before; i < out.size(); ++i)
      if (out[i] == PcKey::character('x')) {
        std::filesystem::remove(title);
        deleted = true;
      }
  }
};

// A program still polling long after the FAQ was left has gone on to the title, where no key comes.
struct ImpatientHost : testing::FakeHost {
  Cycles deadline = 0;
  Cycles keyWanted(Cycles now) override {
    if (now > deadline) throw testing::StarvedForKeys();
    return FakeHost::keyWanted(now);
  }
};

TEST(FaqLeave, ATitleDeletedWhileTheFaqIsUpEndsWithMissingFileWhenTheFaqIsLeft) {
  PictureFolder folder;
  const PageBytes picture =
      testing::makePage([](int r, int) { return std::pair<std::uint8_t, std::uint8_t>(176, 0x10 + r % 7); });
  folder.write("KALBOSH.QZ1", picture);
  folder.write("kalbosh.QZ2", picture);

  testing::FakeDisplay display;
  KeysThatDeleteTheTitle keys;
  keys.title = folder.path() / "KALBOSH.QZ1";
  testing::FakeSpeaker speaker;
  ImpatientHost host;
  host.keys = &keys;
  TextConsole console(Ports{display, keys, speaker, host}, programConsoleOptions(folder.path()));

  const Cycles leave = 2 * kPitHz;  // the FAQ has been up for a second
  host.deadline = leave + 2 * kPitHz;
  keys.at(kPitHz, PcKey::extended(scan::f1));
  keys.at(leave, PcKey::character('x'));

  EXPECT_THROW(runShell(console), ProgramEnd);
  ASSERT_TRUE(keys.deleted);
  EXPECT_TRUE(keys.exhausted()) << "both keys were taken";

  const Page& page = console.page();
  EXPECT_EQ(trimmedRow(page, 1), "Missing file!");
  EXPECT_EQ(rowText(page, 1), "Missing file!" + std::string(kColumns - 13, ' '));
  for (int r = 2; r <= kRows; ++r) EXPECT_EQ(rowText(page, r), std::string(kColumns, ' ')) << "row " << r;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) ASSERT_EQ(cellAttr(page, r, c), 0x0F) << r << "," << c;

  // One tone, 777 Hz for five clock ticks, heard to its end.
  const auto tones = speaker.tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].divisor, 1193180 / 777);
  EXPECT_EQ(tones[0].divisor, 1535);
  EXPECT_EQ(tones[0].length, 165);
  EXPECT_GE(tones[0].at, leave);
  for (const auto& e : speaker.events) EXPECT_FALSE(e.cut);
  EXPECT_GE(console.now(), leave);
}

}  // namespace
}  // namespace kalbosh
