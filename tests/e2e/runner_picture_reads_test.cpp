// Pictures the console cannot read, or that are far longer than a picture: the runner reads no
// more than the header promises, and a picture it cannot read ends the run as a missing picture
// does, with a message naming the reason, never an abort; all within an address-space limit that
// a whole read of any of them would break.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::quoted;

// A sanitizer's shadow memory needs more address space than any limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif

// The page after the start, from the pictures in `folder`.
std::string startPage(const fs::path& dir, const fs::path& folder, int& status) {
  const std::string limit = kLimitAddressSpace ? "prlimit --as=" + std::to_string(256 << 20) + " " : "";
  const testing::CommandOutcome r =
      testing::runIn(dir, "printf 'idle\\nscreen\\n' | " + limit + quoted(KALBOSH_HEADLESS_BIN) +
                              " --pictures " + quoted(folder) + " - 2>" + quoted(dir / "err"));
  status = r.status;
  const std::size_t page = r.out.find("screen\n");
  return page == std::string::npos ? r.out : r.out.substr(page + 7);
}

TEST(RunnerPictureReads, UnreadableAndHugePicturesCostNoMoreThanAPicture) {
  testing::TempDir dir;
  const std::string title = testing::readFile(fs::path(KALBOSH_PICTURE_DIR) / "KALBOSH.QZ1");
  ASSERT_EQ(title.size(), 4007u);
  int status = -1;
  const std::string titlePage = startPage(dir.path(), KALBOSH_PICTURE_DIR, status);
  ASSERT_EQ(status, 0);
  const struct {
    const char* name;
    std::string shows;    // the first row of the page
    std::string message;  // on standard error
  } cases[] = {
      {"huge", titlePage, ""},
      {"memory", "Missing file!", "Bad file mode"},
      {"zeros", "Missing file!", "Path/File access error"},
      {"folder", "Missing file!", "Path/File access error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / c.name;
    fs::create_directory(folder);
    const fs::path picture = folder / "KALBOSH.QZ1";
    if (std::string(c.name) == "huge") {
      std::ofstream(picture, std::ios::binary) << title;
      fs::resize_file(picture, std::uintmax_t(4) << 30);  // 4 GiB, the rest a hole
    } else if (std::string(c.name) == "memory") {
      fs::create_symlink("/proc/self/mem", picture);
    } else if (std::string(c.name) == "zeros") {
      fs::create_symlink("/dev/zero", picture);
    } else {
      fs::create_directory(picture);
    }
    const std::string page = startPage(dir.path(), folder, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(page.substr(0, c.shows.size()), c.shows);
    const std::string err = testing::readFile(dir / "err");
    if (c.message.empty())
      EXPECT_EQ(err, "");
    else
      EXPECT_EQ(err, "kalbosh-headless: KALBOSH.QZ1 in " + folder.string() + ": " + c.message + "\n");
  }
}

}  // namespace
}  // namespace kalbosh
