// Pictures built into the program: stored exactly as the same bytes read from a file would be,
// errors included, found by name in any letter case, and read instead of any folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/console_errors.h"
#include "tests/support/fake_ports.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::errorRaisedBy;

// Appends a payload of bytes 3, 10, 17 and so on, wrapping at 256: i = 36 gives 255 and i = 37
// gives 6. Since 7 is odd, a value comes back only after 256 bytes, so data stored a few places
// off shows up.
std::vector<std::uint8_t> file(std::vector<std::uint8_t> header, std::size_t payload) {
  for (std::size_t i = 0; i < payload; ++i) header.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  return header;
}

struct FileCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class FromMemoryAsFromDisk : public ::testing::TestWithParam<FileCase> {};

// What loading leaves: the memory (over a page of its own) and the error number, 0 for none.
struct Outcome {
  std::array<std::uint8_t, kVideoMemoryBytes> memory;
  int error = 0;
};

template <class Load>
Outcome loadWith(Load load) {
  Outcome o;
  // Both loads start from the same non-zero pattern, so a byte that one of them writes and the
  // other leaves alone makes the memories differ.
  for (std::size_t i = 0; i < o.memory.size(); ++i) o.memory[i] = static_cast<std::uint8_t>(i % 13);
  try {
    load(o.memory);
  } catch (const ConsoleError& e) {
    // Only a ConsoleError becomes a number; any other exception leaves loadWith and fails the
    // test.
    o.error = e.number();
  }
  return o;
}

TEST_P(FromMemoryAsFromDisk, StoresTheSameBytesAndRaisesTheSameError) {
  const std::vector<std::uint8_t>& bytes = GetParam().bytes;
  testing::TempDir dir;
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the load below opens it.
  std::ofstream(dir / "pic", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const Outcome disk = loadWith([&](auto& memory) { loadMemoryImage(dir.path(), "pic", memory); });
  const Outcome held = loadWith([&](auto& memory) { storeMemoryImage(bytes, memory); });
  EXPECT_EQ(held.error, disk.error);
  // Compared after an error too: a load that fails part way must leave the same bytes behind on
  // both paths.
  EXPECT_EQ(held.memory, disk.memory);
}

// The last two header bytes agree with the payload, low byte first: 0xA0, 0x0F is 0x0FA0 = 4000.
// EndsInThePayload keeps that header but supplies only 1500 bytes, and NoPayload announces 0 with
// 10 bytes following.
INSTANTIATE_TEST_SUITE_P(
    Files, FromMemoryAsFromDisk,
    ::testing::Values(FileCase{"WholePage", file({0xFD, 0x00, 0xB8, 0, 0, 0xA0, 0x0F}, 4000)},
                      FileCase{"OverTheEndOfTheMemory",
                               file({0xFD, 0x00, 0xB8, 0x00, 0x7F, 0x00, 0x02}, 512)},
                      FileCase{"FromBelowTheMemory", file({0xFD, 0xF0, 0xB7, 0, 0, 0x40, 0x01}, 320)},
                      FileCase{"EndsInThePayload", file({0xFD, 0x00, 0xB8, 0, 0, 0xA0, 0x0F}, 1500)},
                      FileCase{"EndsInTheHeader", {0xFD, 0x00, 0xB8}}, FileCase{"Empty", {}},
                      FileCase{"NoPayload", file({0xFD, 0x00, 0xB8, 0, 0, 0, 0}, 10)}),
    [](const auto& instance) { return std::string(instance.param.name); });

class BuiltInPictures : public ::testing::Test {
 protected:
  // A title of x's on blue, built in; the folder named does not exist.
  std::vector<std::uint8_t> title = [] {
    std::vector<std::uint8_t> f{0xFD, 0x00, 0xB8, 0, 0, 0xA0, 0x0F};
    // 2000 cells of two bytes make the 4000 announced above. Attribute 0x1F is foreground 15 on
    // background 1.
    for (int i = 0; i < 2000; ++i) f.insert(f.end(), {'x', 0x1F});
    return f;
  }();
  // Must stay below title: members are initialised in order of declaration, and this initialiser
  // reads it.
  testing::FakeMachine m{ConsoleOptions{"/nonexistent/kalbosh", {}, {{"KALBOSH.QZ1", title}}}};
};

TEST_F(BuiltInPictures, AreFoundByNameInAnyLetterCase) {
  for (const char* name : {"KALBOSH.QZ1", "kalbosh.qz1", "Kalbosh.Qz1"}) {
    SCOPED_TRACE(name);
    // Wipes what the previous name loaded, so each spelling has to bring the picture back itself.
    m.console.clearScreen();
    EXPECT_EQ(errorRaisedBy([&] { m.console.loadScreenImage(name); }), 0);
    EXPECT_EQ(cellChar(m.console.page(), 25, 80), 'x');
    EXPECT_EQ(cellAttr(m.console.page(), 1, 1), 0x1F);
  }
}

TEST_F(BuiltInPictures, AnotherNameIsNotFoundAndNamesTheFolderGiven) {
  try {
    m.console.loadScreenImage("win1.bsv");
    ADD_FAILURE() << "no error";
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.number(), error::fileNotFound);
    EXPECT_EQ(e.file, "win1.bsv");
    EXPECT_EQ(e.folder, "/nonexistent/kalbosh");
  }
  EXPECT_EQ(errorRaisedBy([&] { m.console.loadScreenImage(""); }), error::badFileName);
}

}  // namespace
}  // namespace kalbosh
