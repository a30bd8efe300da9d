/*
 * Runs the picture tool's commands build, source, text, show and png, and checks exit status, both
 * output streams and the files left behind. Some tests call runPictureCommand inside the test
 * process through run, which collects the streams in strings. Others start the built program
 * through the shell, where a limit on memory or file size can be put on it alone. The tests that
 * need files take them from a fixture whose folder is new for each test, and sample() gives the
 * same picture on every call, so results can be compared with a fresh copy.
 */
#include "tools/picture_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/page.h"
#include "platform/raster/page_raster.h"
#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tools/picture_file.h"
#include "tools/picture_source.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

// Writes the picture file, failing the test where it cannot.
void putPicture(const fs::path& path, const Picture& picture) {
  std::string error;
  // A fatal failure ends only this helper; the test that called it runs on, already marked as
  // failed.
  ASSERT_TRUE(writePictureFile(path, picture, error)) << error;
}

using TempFolder = testing::TempDir;
using testing::readFile;

// Writes the string by its length, so zero bytes inside it are kept, and closes the file before
// returning, so a command run next sees all of it.
void writeAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

struct Result {
  int status;
  std::string out;
  std::string err;
};

// The arguments start with the command itself; the program's name is not among them.
Result run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runPictureCommand(args, out, err);
  return {status, out.str(), err.str()};
}

Picture sample() {
  Picture p;
  // Cells are pairs of bytes, the character code and then its attribute. Codes run from 176 to 223
  // and start again at cell 48; attributes run through all 256 values and start again at cell 256.
  for (std::size_t i = 0; i < p.cells.size(); i += 2) {
    p.cells[i] = static_cast<std::uint8_t>(176 + (i / 2) % 48);
    p.cells[i + 1] = static_cast<std::uint8_t>((i / 2) % 256);
  }
  // Only the code is replaced, so the first cell is a K with attribute 0, black on black. The
  // tests below rely on that.
  p.cells[cellOffset(1, 1)] = 'K';
  return p;
}

class PictureCommand : public ::testing::Test {
 protected:
  TempFolder dir;
  // Only forms the path; the file need not exist, which the failure cases use.
  fs::path at(const char* name) const { return dir / name; }
};

TEST_F(PictureCommand, BuildSourceRoundTrip) {
  const std::string source = formatPictureSource(sample());
  writeAll(at("in.txt"), source);
  ASSERT_EQ(run({"build", at("in.txt"), at("pic.bsv")}).status, 0);
  // A 7-byte header and 4000 bytes of cells, two for each of the 80 by 25.
  EXPECT_EQ(fs::file_size(at("pic.bsv")), 4007u);
  EXPECT_EQ(readPictureFile(at("pic.bsv")).cells, sample().cells);
  ASSERT_EQ(run({"source", at("pic.bsv"), at("back.txt")}).status, 0);
  // The text must come back byte for byte, so build and source are held to the same format.
  EXPECT_EQ(readFile(at("back.txt")), source);
}

TEST_F(PictureCommand, TextPrintsTheGlyphs) {
  putPicture(at("pic.bsv"), sample());
  const Result r = run({"text", at("pic.bsv")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Four bytes: one for K and three for U+2592 in UTF-8.
  EXPECT_EQ(r.out.substr(0, 4), "K\u2592");  // K, then code 177
  // One newline for each of the 25 rows, the last included.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST_F(PictureCommand, ShowUsesTheChosenColours) {
  putPicture(at("pic.bsv"), sample());
  const Result sixteen = run({"show", "--16", at("pic.bsv")});
  ASSERT_EQ(sixteen.status, 0) << sixteen.err;
  // Eleven bytes: the escape character, the nine of "[0;30;40m" and the K. Attribute 0 gives
  // foreground 30 and background 40, both black.
  EXPECT_EQ(sixteen.out.substr(0, 11), "\x1b[0;30;40mK");
  const Result full = run({"show", "--24", at("pic.bsv")});
  // The same black on black as two RGB triples, 26 bytes up to and including the m.
  EXPECT_EQ(full.out.substr(0, 26), "\x1b[0;38;2;0;0;0;48;2;0;0;0m");
  // Glyphs are UTF-8 text, never the raw code bytes.
  EXPECT_EQ(full.out.find('\xB1'), std::string::npos);
}

TEST_F(PictureCommand, PngDrawsThePictureInTheDefaultPaletteWithBlinkingTextShown) {
  Picture p = sample();
  // 0xDB is the full block, so the cell shows nothing but its foreground. Attribute 0x9E has the
  // blink bit 0x80 set, background 1 and foreground 14; had the picture caught the text in its
  // hidden phase, the cell would be blue.
  p.cells[cellOffset(1, 3)] = 0xDB;  // blinking yellow on blue
  p.cells[cellOffset(1, 3) + 1] = 0x9E;
  putPicture(at("pic.bsv"), p);
  const Result r = run({"png", at("pic.bsv"), at("pic.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  const testing::DecodedPng png = testing::decodePng(at("pic.png"));
  ASSERT_EQ(png.error, "");
  // 80 columns of 9 pixels make 720, and 25 rows of 16 make 400.
  ASSERT_EQ(png.width, 720);
  ASSERT_EQ(png.height, 400);
  // The cell in row 1, column 3 starts at x = (3 - 1) * 9 = 18 and ends at 26, so the ninth pixel
  // column of the block is checked too.
  for (int y = 0; y < 16; ++y)
    for (int x = 18; x < 27; ++x) {
      // Three bytes a pixel, row after row: y = 1, x = 18 gives (720 + 18) * 3 = 2214.
      const std::size_t i = (static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)) * 3;
      // The outer parentheses keep the commas inside the braces from being read as separators of
      // the macro's arguments.
      ASSERT_EQ((std::array<int, 3>{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]}),
                (std::array<int, 3>{255, 255, 85}));
    }
  ScreenView view;
  // The view only points at the cells, so p has to stay alive and unchanged until renderPage is
  // done.
  view.page = p.cells.data();
  view.palette = kDefaultPalette;
  std::vector<std::uint8_t> rgba(kRasterBytes);
  renderPage(view, rgba.data());
  EXPECT_TRUE(png.rgb == testing::rgbOf(rgba.data(), std::size_t{720} * 400));
}

struct Failing {
  const char* name;
  std::vector<std::string> args;  // "@x" stands for the file x in the folder
  int status;
  // A part of the error text that must appear, not the whole of it.
  const char* message;
  // GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of
  // the struct.
  friend void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }
};

class PictureCommandFails : public PictureCommand, public ::testing::WithParamInterface<Failing> {};

TEST_P(PictureCommandFails, WithAMessageAndStatus) {
  // The length 7 is given because the header contains zero bytes, at the first of which a plain
  // literal would end. Only 100 bytes follow it, where 4000 are due.
  writeAll(at("short.bsv"), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) + std::string(100, 'x'));
  // The third line is the faulty one: the expected message counts two glyphs after the opening bar
  // and points at column 4, just past its three characters.
  writeAll(at("bad.txt"), "kalbosh picture\nglyphs\n|x|\n");
  putPicture(at("good.bsv"), sample());
  fs::create_directory(at("folder"));
  std::vector<std::string> args;
  // Turns "@x" into the path of x in this test's folder, which is not known when the table of
  // cases is built.
  for (const auto& a : GetParam().args) args.push_back(a[0] == '@' ? at(a.c_str() + 1).string() : a);
  const Result r = run(args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // A command line it cannot take is answered with the usage; a file it cannot use is not.
  EXPECT_EQ(r.err.find("\nusage: kalbosh-picture ") != std::string::npos, GetParam().status == 2) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// Messages that name a file start at its last part, because the folder before it differs from run
// to run. In UnwritableOut both the source and the target are bad, and the source must be the one
// reported. The names become parts of test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureCommandFails,
    ::testing::Values(
        Failing{"NoCommand", {}, 2, "no command given"},
        Failing{"UnknownCommand", {"paint", "@good.bsv"}, 2, "unknown command 'paint'"},
        Failing{"BuildWithoutOut", {"build", "@bad.txt"}, 2, "build takes SOURCE and OUT"},
        Failing{
            "BuildOfNoFile", {"build", "@none.txt", "@out.bsv"}, 1, "none.txt: No such file or directory"},
        Failing{"BuildOfAFolder",
                {"build", "@folder", "@out.bsv"},
                1,
                "folder: is a folder, not a picture source"},
        Failing{"ShowTwoFiles", {"show", "@good.bsv", "@good.bsv"}, 2, "show takes one FILE"},
        Failing{"ShowNothing", {"show"}, 2, "show takes one FILE"},
        Failing{"TextNothing", {"text"}, 2, "text takes one FILE"},
        Failing{"TextTwoFiles", {"text", "@good.bsv", "@good.bsv"}, 2, "text takes one FILE"},
        Failing{"SourceWithoutOut", {"source", "@good.bsv"}, 2, "source takes FILE and OUT"},
        Failing{"MissingFile", {"text", "@none.bsv"}, 1, "none.bsv: No such file or directory"},
        Failing{"ShortFile", {"text", "@short.bsv"}, 1, "short.bsv: the file ends after 100 of its 4000"},
        Failing{"ShowShortFile", {"show", "--16", "@short.bsv"}, 1, "short.bsv: the file ends"},
        Failing{"SourceOfShortFile", {"source", "@short.bsv", "@out.txt"}, 1, "short.bsv: the file ends"},
        Failing{"AFolder", {"text", "@folder"}, 1, "folder: is a folder"},
        Failing{"BadSource",
                {"build", "@bad.txt", "@out.bsv"},
                1,
                "bad.txt: line 3, column 4: the row has 2 glyphs"},
        Failing{"UnwritableOut", {"build", "@bad.txt", "@folder/none/out.bsv"}, 1, "bad.txt: line 3"},
        Failing{"OutIsAFolder", {"source", "@good.bsv", "@folder"}, 1, "folder: Is a directory"},
        Failing{"PngWithoutOut", {"png", "@good.bsv"}, 2, "png takes FILE and OUT"},
        Failing{"PngOfShortFile", {"png", "@short.bsv", "@out.png"}, 1, "short.bsv: the file ends"},
        Failing{"PngIntoNoFolder", {"png", "@good.bsv", "@folder/none/out.png"}, 1, "none/out.png: "}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Needs no folder, so it is a plain TEST; it has a suite name of its own because GoogleTest does
// not allow TEST and TEST_F in one suite.
TEST(PictureCommandHelp, PrintsTheUsage) {
  for (const char* asked : {"--help", "-h"}) {
    const Result r = run({asked});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: kalbosh-picture build SOURCE OUT", 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty());
  }
}

TEST_F(PictureCommand, NothingIsWrittenForABadSource) {
  writeAll(at("bad.txt"), "kalbosh picture\n");
  EXPECT_EQ(run({"build", at("bad.txt"), at("out.bsv")}).status, 1);
  // Even an empty out.bsv would fail here.
  EXPECT_FALSE(fs::exists(at("out.bsv")));
}

TEST_F(PictureCommand, TheInstalledProgramReportsABadFile) {
  writeAll(at("short.bsv"), std::string("\xFD\x00\xB8", 3));
  const std::string command =
      std::string(KALBOSH_PICTURE_BIN) + " text " + at("short.bsv").string() + " 2>" + at("err.txt").string();
  // std::system gives a wait status, not the exit code, so it has to be taken apart with the
  // macros below.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(readFile(at("err.txt")).find("3 bytes, shorter than the 7-byte header"), std::string::npos);
}

// The address-space limit of the runs below; a sanitizer's shadow memory needs more than any limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The question stands in a nested #if because a preprocessor
// without that macro could not parse the call.
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
// Reached where the compiler has no __has_feature and does not announce the address sanitizer.
constexpr bool kLimitAddressSpace = true;
#endif

struct Unreadable {
  const char* name;
  const char* command;  // text reads a picture file, build a picture source
  std::string file;     // "@x": the file x in the folder
  std::string message;  // after "kalbosh-picture: FILE: "
  friend void PrintTo(const Unreadable& u, std::ostream* os) { *os << u.name; }
};

class PictureCommandUnreadable : public PictureCommand, public ::testing::WithParamInterface<Unreadable> {};

// Devices, endless and huge files, folders and files that fail to read: the program reads no
// more than a picture (or its source) can be, says what is wrong and ends with status 1, within
// a limit of address space that a whole read of any of them would break.
TEST_P(PictureCommandUnreadable, SaysWhyWithinBoundedMemory) {
  const Unreadable& u = GetParam();
  const std::vector<std::uint8_t> picture = encodePictureFile(sample());
  // One byte over the 4007 of a picture file, the smallest excess there is.
  writeAll(at("long.bsv"), std::string(picture.begin(), picture.end()) + "x");
  fs::create_directory(at("folder"));
  {
    std::ofstream(at("huge.bsv")) << "";
    // The cast comes before the shift because 4 << 30 does not fit in an int. The hole reads as
    // zero bytes, so this file meets the same messages as /dev/zero.
    fs::resize_file(at("huge.bsv"), std::uintmax_t(4) << 30);  // sparse: 4 GiB of nothing
  }
  const std::string file = u.file[0] == '@' ? at(u.file.c_str() + 1).string() : u.file;
  // 256 << 20 is 268435456 bytes, or 256 MiB, far less than the 4 GiB file. prlimit puts the limit
  // on the program it starts, not on the test.
  const std::string limit = kLimitAddressSpace ? "prlimit --as=" + std::to_string(256 << 20) + " " : "";
  const std::string command = limit + testing::quoted(KALBOSH_PICTURE_BIN) + " " + u.command + " " +
                              testing::quoted(file) +
                              (std::string(u.command) == "build" ? " " + at("out").string() : "") +
                              " >/dev/null 2>" + testing::quoted(at("err"));
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The whole of the error stream is compared, so a second line or a stray warning fails too.
  EXPECT_EQ(readFile(at("err")), "kalbosh-picture: " + file + ": " + u.message + "\n");
  EXPECT_FALSE(fs::exists(at("out")));
}

// /proc/self/mem is the memory of the picture program itself: it opens, but reading at address 0
// fails, which exercises an error after a successful open. /dev/null stands for a file of 0 bytes.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PictureCommandUnreadable,
    ::testing::Values(
        Unreadable{"Zeros", "text", "/dev/zero", "not a memory-image file: first byte 00, expected FD"},
        Unreadable{"ZerosAsSource", "build", "/dev/zero",
                   "longer than a picture source can be (10170 bytes)"},
        Unreadable{"HugeSparseFile", "text", "@huge.bsv",
                   "not a memory-image file: first byte 00, expected FD"},
        Unreadable{"HugeSparseSource", "build", "@huge.bsv",
                   "longer than a picture source can be (10170 bytes)"},
        Unreadable{"OneByteTooMany", "text", "@long.bsv",
                   "the file has more than 4007 bytes; a picture file has 4007"},
        Unreadable{"ProcessMemory", "text", "/proc/self/mem", "Input/output error"},
        Unreadable{"ProcessMemoryAsSource", "build", "/proc/self/mem", "Input/output error"},
        Unreadable{"Folder", "text", "@folder", "is a folder, not a picture file"},
        Unreadable{"FolderAsSource", "build", "@folder", "is a folder, not a picture source"},
        Unreadable{"Empty", "text", "/dev/null", "not a picture: 0 bytes, shorter than the 7-byte header"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A full disk (a limit on file sizes, SIGXFSZ ignored) while a picture, a source or a PNG is
// written: the earlier file stays as it was.
TEST_F(PictureCommand, AFullDiskLeavesTheEarlierFileAsItWas) {
  putPicture(at("pic.bsv"), sample());
  writeAll(at("src.txt"), formatPictureSource(sample()));
  const struct {
    const char* command;
    const char* in;
  } cases[] = {{"build", "src.txt"}, {"source", "pic.bsv"}, {"png", "pic.bsv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Written afresh for each command, so one that damaged the file cannot affect the next.
    writeAll(at("out"), "an earlier, good file");
    // An ignored signal stays ignored in the programs the shell starts, so a write past 1024 bytes
    // returns an error instead of killing the process. The limit holds for the error file too, but
    // the message is short enough to fit.
    const std::string command = "trap '' XFSZ; prlimit --fsize=1024 " + testing::quoted(KALBOSH_PICTURE_BIN) +
                                " " + c.command + " " + testing::quoted(at(c.in)) + " " +
                                testing::quoted(at("out")) + " 2>" + testing::quoted(at("err"));
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The message has to name the output, since the input was read without trouble.
    EXPECT_EQ(readFile(at("err")), "kalbosh-picture: " + at("out").string() + ": File too large\n");
    EXPECT_EQ(readFile(at("out")), "an earlier, good file");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    // The four are pic.bsv, src.txt, out and err.
    EXPECT_EQ(files, 4u) << "a temporary file was left behind";
  }
}

}  // namespace
}  // namespace kalbosh
