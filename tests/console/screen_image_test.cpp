// loadScreenImage: pictures into the colour text memory, their errors, and hostile headers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/support/console_errors.h"
#include "tests/support/fake_ports.h"
#include "tests/support/memory_image_file.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::errorRaisedBy;
using testing::ImageHeader;
using testing::TempDir;
using testing::uniformCells;
using testing::writeMemoryImage;

// Payload bytes 0, 1, 2, ... (mod 251, so that no run of the page lines up with it).
std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // The remainder 251 also shows a shift by 256 bytes: index 256 holds 5, where a remainder of 256
  // would give 0 again.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i % 251);
  return v;
}

// Loads pictures from a temporary directory into a page that was filled beforehand, and compares
// with the copy taken at the end of SetUp. A byte that a load should have left alone then shows.
class ScreenImage : public ::testing::Test {
 protected:
  void SetUp() override {
    console.setTextMode();
    // A page that is not blank, a cursor off home, colours and palette of their own.
    for (int r = 1; r <= 25; ++r) {
      console.moveCursor(r, 1);
      console.printText(std::string(80, static_cast<char>('A' + r - 1)));
    }
    console.setColours(14, 1);
    console.moveCursor(7, 9);
    console.setPaletteEntry(0, 4);
    // Taken last, so that the copy holds the colours, cursor and palette set above.
    before = console.page();
  }
  // Gives the number of the error the load raised, or 0 when it raised none.
  int load(const std::string& name) {
    return errorRaisedBy([&] { console.loadScreenImage(name); });
  }
  void expectSettingsKept() {
    EXPECT_EQ(page().row, 7);
    EXPECT_EQ(page().column, 9);
    EXPECT_EQ(page().foreground, 14);
    EXPECT_EQ(page().background, 1);
    EXPECT_EQ(page().attribute, attributeOf(14, 1));
    EXPECT_EQ(page().palette, before.palette);
  }
  // The memory holds `bytes` from memory offset `at` on and is unchanged elsewhere.
  void expectStored(std::size_t at, const std::vector<std::uint8_t>& bytes) {
    // With an empty list no offset is inside, so the call checks that the whole memory is
    // unchanged. It stops at the first difference, as a shifted picture would report thousands.
    for (std::size_t i = 0; i < kVideoMemoryBytes; ++i) {
      const bool inside = i >= at && i < at + bytes.size();
      const std::uint8_t want = inside ? bytes[i - at] : before.memory[i];
      if (page().memory[i] != want) {
        ADD_FAILURE() << "memory offset " << i << " holds " << int{page().memory[i]} << ", not " << int{want};
        return;
      }
    }
  }
  const Page& page() const { return m.console.page(); }

  // The order of these members matters: the directory must exist before the machine takes its
  // path, and the machine before the reference to its console.
  TempDir dir;
  testing::FakeMachine m{ConsoleOptions{dir.path(), {}}};
  TextConsole& console = m.console;
  Page before;
};

TEST_F(ScreenImage, FullPageReplacesEveryCellAndNothingElse) {
  // 80 columns by 25 rows by 2 bytes, character and attribute.
  const auto payload = counting(4000);
  writeMemoryImage(dir / "KALBOSH.QZ1", {0xFD, 0xB800, 0, 4000}, payload);
  EXPECT_EQ(load("KALBOSH.QZ1"), 0);
  expectStored(0, payload);
  expectSettingsKept();
  // Text written afterwards lands on top of the picture, in the current colours.
  console.printText("x");
  EXPECT_EQ(cellChar(page(), 7, 9), 'x');
  EXPECT_EQ(cellAttr(page(), 7, 9), attributeOf(14, 1));
}

TEST_F(ScreenImage, TheKindByteIsIgnored) {
  const auto payload = counting(4000);
  writeMemoryImage(dir / "pic", {0x00, 0xB800, 0, 4000}, payload);
  EXPECT_EQ(load("pic"), 0);
  expectStored(0, payload);
}

TEST_F(ScreenImage, BytesAfterThePayloadAreIgnored) {
  auto payload = counting(200);
  writeMemoryImage(dir / "pic", {0xFD, 0xB800, 0, 160}, payload);
  EXPECT_EQ(load("pic"), 0);
  // Cuts the expected bytes to the header's length; the file still holds 200.
  payload.resize(160);
  expectStored(0, payload);
}

TEST_F(ScreenImage, Length160ChangesOnlyRow1) {
  writeMemoryImage(dir / "pic", {0xFD, 0xB800, 0, 160}, uniformCells(80, '#', 0x4E));
  EXPECT_EQ(load("pic"), 0);
  expectStored(0, uniformCells(80, '#', 0x4E));
  expectSettingsKept();
}

TEST_F(ScreenImage, ShortPayloadKeepsWhatWasReadAndRaises54) {
  const auto payload = counting(2000);
  writeMemoryImage(dir / "pic", {0xFD, 0xB800, 0, 4000}, payload);
  EXPECT_EQ(load("pic"), error::badFileMode);
  expectStored(0, payload);  // rows 1 to 12 and 40 cells of row 13
  // The first cell after the 1000 read, 12 * 80 + 40, keeps row 13's letter from SetUp.
  EXPECT_EQ(cellChar(page(), 13, 41), 'M');
  expectSettingsKept();
}

TEST_F(ScreenImage, FileEndingInsideTheHeaderRaises54AndChangesNothing) {
  // The kind byte and three 16-bit fields make 7 bytes, so 6 is the longest file that ends inside
  // the header.
  for (std::size_t size : {0u, 1u, 5u, 6u}) {
    testing::writeBytes(dir / "pic", std::vector<std::uint8_t>(size, 0));
    EXPECT_EQ(load("pic"), error::badFileMode) << size;
  }
  expectStored(0, {});
  expectSettingsKept();
}

TEST_F(ScreenImage, HeaderWithLengthZeroLoadsNothing) {
  writeMemoryImage(dir / "pic", {0xFD, 0xB800, 0, 0}, {});
  EXPECT_EQ(load("pic"), 0);
  expectStored(0, {});
}

TEST_F(ScreenImage, NamesMatchWithoutRegardToCase) {
  writeMemoryImage(dir / "win1.bsv", {0xFD, 0xB800, 0, 2}, {'1', 0x1F});
  writeMemoryImage(dir / "KaLbOsH.Qz1", {0xFD, 0xB800, 0, 2}, {'T', 0x2F});
  EXPECT_EQ(load("WIN1.BSV"), 0);
  EXPECT_EQ(cellChar(page(), 1, 1), '1');
  EXPECT_EQ(load("KALBOSH.QZ1"), 0);
  EXPECT_EQ(cellChar(page(), 1, 1), 'T');
  EXPECT_EQ(load("kalbosh.qz1"), 0);
}

TEST_F(ScreenImage, MissingFileRaises53) { EXPECT_EQ(load("KALBOSH.QZ1"), error::fileNotFound); }

TEST_F(ScreenImage, EmptyNameRaises52) { EXPECT_EQ(load(""), error::badFileName); }

TEST_F(ScreenImage, MissingDirectoryRaises76) {
  EXPECT_EQ(load("nowhere/KALBOSH.QZ1"), error::pathNotFound);
  EXPECT_EQ(load("nowhere/deeper/pic"), error::pathNotFound);
}

TEST_F(ScreenImage, ADirectoryNamedLikeTheFileRaises75) {
  std::filesystem::create_directory(dir / "KALBOSH.QZ1");
  EXPECT_EQ(load("KALBOSH.QZ1"), error::pathFileAccess);
  expectStored(0, {});
}

TEST_F(ScreenImage, AFileThatMayNotBeReadRaises75) {
  writeMemoryImage(dir / "pic", {0xFD, 0xB800, 0, 4000}, counting(4000));
  std::filesystem::permissions(dir / "pic", std::filesystem::perms::none);
  if (::geteuid() != 0) {
    EXPECT_EQ(load("pic"), error::pathFileAccess);
    expectStored(0, {});
    return;
  }
  // Root reads every file: load it as an ordinary user in a child process.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  // The child gets a copy of the memory, so its load does not touch the parent's page; the result
  // comes back as the exit status, which carries 8 bits.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid the process has no right left to change it. Status
    // 100 means that the change of user failed, 101 that the load altered the page.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    const int number = load("pic");
    ::_exit(page().memory == before.memory ? number : 101);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), error::pathFileAccess);
}

TEST_F(ScreenImage, APipeNamedLikeTheFileIsRefusedWithoutWaiting) {
  // Opening a pipe for reading normally blocks until a writer comes, so a loader that opened it
  // like a file would hang this test.
  ASSERT_EQ(::mkfifo((dir / "KALBOSH.QZ1").c_str(), 0600), 0);
  EXPECT_EQ(load("KALBOSH.QZ1"), error::pathFileAccess);
  expectStored(0, {});
}

TEST_F(ScreenImage, AFileLockedByAnotherProgramRaises70) {
  writeMemoryImage(dir / "pic", {0xFD, 0xB800, 0, 4000}, counting(4000));
  // A lock of its own open file description stands for another program's lock.
  const int fd = ::open((dir / "pic").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The empty braces leave start and length at 0, which locks the whole file, and l_pid at 0,
  // which F_OFD_SETLK demands. A classic F_SETLK lock belongs to the process and would not stand
  // in the way of a load in this same process.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(load("pic"), error::permissionDenied);
  ::close(fd);
  expectStored(0, {});
  // Closing the only descriptor of that open file released the lock.
  EXPECT_EQ(load("pic"), 0);
}

// ---- headers that address memory beside the colour text memory ----

struct Hostile {
  // Becomes the test's name in the instantiation, so it has to stay unique after the other
  // characters turn into underscores.
  const char* what;
  std::uint16_t segment, offset, length;
  std::size_t fileBytes;    // payload bytes in the file
  long storedAt;            // memory offset of the first stored byte, -1 for none
  std::size_t firstStored;  // index of the first payload byte stored
  std::size_t storedCount;
  int error;
};

class HostileHeader : public ScreenImage, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileHeader, StoresOnlyBytesInsideB8000ToBFFFF) {
  const Hostile h = GetParam();
  const auto payload = counting(h.fileBytes);
  writeMemoryImage(dir / "pic", {0xFD, h.segment, h.offset, h.length}, payload);
  EXPECT_EQ(load("pic"), h.error);
  // Nothing may be stored when no address falls into the text memory; a file that is too short
  // still raises its error then.
  if (h.storedAt < 0) {
    expectStored(0, {});
  } else {
    expectStored(static_cast<std::size_t>(h.storedAt),
                 {payload.begin() + static_cast<long>(h.firstStored),
                  payload.begin() + static_cast<long>(h.firstStored + h.storedCount)});
  }
  expectSettingsKept();
}

// A payload byte goes to segment * 16 + offset + index. Segment 0xB7F0 starts at 0xB7F00, 256
// bytes below 0xB8000, so of 512 bytes the second 256 land at memory offset 0. Segment 0xBFF0
// starts at memory offset 0x7F00, and the first 256 fit before 0xC0000. From 0xB0000, 65535 bytes
// leave 65535 - 32768 = 32767 inside.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileHeader,
    ::testing::Values(
        Hostile{"below", 0xA000, 0, 4000, 4000, -1, 0, 0, 0},
        Hostile{"just below", 0xB000, 0x7000, 0x1000, 0x1000, -1, 0, 0, 0},
        Hostile{"straddling the start", 0xB7F0, 0, 512, 512, 0, 256, 256, 0},
        Hostile{"same address through another segment", 0xB000, 0x8000, 100, 100, 0, 0, 100, 0},
        Hostile{"end of the text memory", 0xB800, 0x7FF0, 32, 32, 0x7FF0, 0, 16, 0},
        Hostile{"straddling the end", 0xBFF0, 0, 512, 512, 0x7F00, 0, 256, 0},
        Hostile{"beyond", 0xC000, 0, 4000, 4000, -1, 0, 0, 0},
        Hostile{"offset past the segment", 0xB800, 0xFFF0, 64, 64, -1, 0, 0, 0},
        Hostile{"wrapping past 1 MB", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, -1, 0, 0, 0},
        Hostile{"wrapping past 1 MB from below", 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, -1, 0, 0, 0},
        Hostile{"longest payload", 0xB800, 0, 0xFFFF, 0xFFFF, 0, 0, 32768, 0},
        Hostile{"longest payload from below", 0xB000, 0, 0xFFFF, 0xFFFF, 0, 32768, 32767, 0},
        Hostile{"length beyond the file", 0xB800, 0, 0xFFFF, 100, 0, 0, 100, error::badFileMode},
        Hostile{"length beyond the file outside", 0xD000, 0, 0xFFFF, 100, -1, 0, 0, error::badFileMode}),
    [](const ::testing::TestParamInfo<Hostile>& instance) {
      // Test names may hold letters, digits and underscores only; the cast is needed because
      // isalnum takes no negative character values.
      std::string s;
      for (const char* p = instance.param.what; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return s;
    });

}  // namespace
}  // namespace kalbosh
