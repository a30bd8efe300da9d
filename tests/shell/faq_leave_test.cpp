// Leaving the FAQ runs the whole start-up again, trap included: a title picture that has gone
// meanwhile ends the program with the missing-file message, not the default error report.
#include <gtest/gtest.h>

#include <string>

#include "shell/run_shell.h"
#include "tests/support/fake_ports.h"
#include "tests/support/picture_folder.h"

namespace kalbosh {
namespace {

using testing::PageBytes;
using testing::PictureFolder;

// A player who presses F1, deletes the title picture while reading the FAQ, then presses a key.
struct KeysThatDeleteTheTitle : testing::FakeKeys {
  const PictureFolder* folder = nullptr;
  Cycles deleteAt = 0;
  bool deleted = false;
  void collect(Cycles now, std::vector<PcKey>& out) override {
    if (!deleted && now >= deleteAt) {
      folder->remove("KALBOSH.QZ1");
      deleted = true;
    }
    FakeKeys::collect(now, out);
  }
};

// A program that is still polling two seconds in has gone on to the title, where no key comes.
struct ImpatientHost : testing::FakeHost {
  Cycles keyWanted(Cycles now) override {
    if (now > 2 * kPitHz) throw testing::StarvedForKeys();
    return FakeHost::keyWanted(now);
  }
};

std::string rowText(const Page& p, int row) {
  std::string s;
  for (int c = 1; c <= kColumns; ++c) s += static_cast<char>(cellChar(p, row, c));
  return s;
}

TEST(FaqLeave, TitleGoneMeanwhileEndsWithMissingFile) {
  PictureFolder folder;
  const PageBytes picture =
      testing::makePage([](int r, int) { return std::pair<std::uint8_t, std::uint8_t>(176, 0x10 + r % 7); });
  folder.write("KALBOSH.QZ1", picture);
  folder.write("kalbosh.QZ2", picture);

  testing::FakeDisplay display;
  KeysThatDeleteTheTitle keys;
  testing::FakeSpeaker speaker;
  ImpatientHost host;
  host.keys = &keys;
  TextConsole console(Ports{display, keys, speaker, host}, programConsoleOptions(folder.path()));

  const Cycles leave = kPitHz / 5;  // the FAQ has been up for a fifth of a second
  keys.folder = &folder;
  keys.deleteAt = leave;
  keys.at(0, PcKey::extended(scan::f1));
  keys.at(leave, PcKey::character('x'));

  EXPECT_THROW(runShell(console), ProgramEnd);
  ASSERT_TRUE(keys.deleted);
  EXPECT_TRUE(keys.exhausted()) << "both keys were taken";

  const Page& page = console.page();
  EXPECT_EQ(rowText(page, 1), "Missing file!" + std::string(kColumns - 13, ' '));
  for (int r = 2; r <= kRows; ++r) EXPECT_EQ(rowText(page, r), std::string(kColumns, ' ')) << "row " << r;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) ASSERT_EQ(cellAttr(page, r, c), 0x0F) << r << "," << c;

  // One tone, 777 Hz for five clock ticks, heard to its end.
  const auto tones = speaker.tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].divisor, 1193180 / 777);
  EXPECT_EQ(tones[0].length, 165);
  EXPECT_GE(tones[0].at, leave);
  for (const auto& e : speaker.events) EXPECT_FALSE(e.cut);
}

}  // namespace
}  // namespace kalbosh
