/*
 * Carries out one command line of the picture tool and returns its exit status.
 * runPictureCommand() looks the first argument up in a table of routines; the routine checks its
 * argument count, reads and converts its input completely, and only then writes. Wrong usage is
 * reported at once and returns 2. Any other trouble the routines detect is thrown as a Failure up
 * to the single handler in runPictureCommand(), which prints it and returns 1.
 */
#include "tools/picture_command.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <span>
#include <string_view>

#include "console/page.h"
#include "platform/files/bounded_read.h"
#include "platform/files/output_file.h"
#include "platform/files/shown_name.h"
#include "platform/raster/screen_png.h"
#include "tools/picture_file.h"
#include "tools/picture_render.h"
#include "tools/picture_source.h"

namespace kalbosh {

namespace {

constexpr std::string_view kUsage =
    "usage: kalbosh-picture build SOURCE OUT     make a picture file from a picture source\n"
    "       kalbosh-picture show [--16|--24] FILE  show a picture file in its colours\n"
    "       kalbosh-picture text FILE             print a picture file as 25 lines of glyphs\n"
    "       kalbosh-picture source FILE OUT       turn a picture file back into a source\n"
    "       kalbosh-picture png FILE OUT          draw a picture file as the screen shows it (PNG)\n"
    "       kalbosh-picture --help | --version    print this or the version\n";

// The message of a failure, prefixed with the file it concerns where it does not name it.
struct Failure {
  // Left empty when the message already names its file, so that the name is not printed twice.
  std::string file;
  std::string message;
};

std::string readText(const std::string& path) {
  std::error_code ec;
  // A path that does not exist also gives false here and goes on to the read below, which reports
  // it.
  if (std::filesystem::is_directory(path, ec)) throw Failure{path, "is a folder, not a picture source"};
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Asks for one byte more than the limit: a file of exactly the limit passes, while a longer one
  // shows itself by that extra byte without being read whole.
  if (!readFileUpTo(path, kLongestPictureSourceBytes + 1, bytes, error)) throw Failure{"", error};
  if (bytes.size() > kLongestPictureSourceBytes)
    throw Failure{path, "longer than a picture source can be (" + std::to_string(kLongestPictureSourceBytes) +
                            " bytes)"};
  return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string& path, const std::string& text) {
  std::string error;
  if (!writeWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                      error))
    throw Failure{"", error};
}

TerminalColours coloursOfTerminal() {
  const char* colorterm = std::getenv("COLORTERM");
  // COLORTERM may be unset, and a string_view must not be built from a null pointer. An unset or
  // unknown value means sixteen colours.
  const std::string_view ct = colorterm ? colorterm : "";
  return ct == "truecolor" || ct == "24bit" ? TerminalColours::trueColour : TerminalColours::sixteen;
}

int usage(std::ostream& err, const std::string& problem) {
  err << "kalbosh-picture: " << problem << "\n" << kUsage;
  return 2;
}

Picture readPicture(const std::string& path) {
  try {
    // PictureFileUnreadable derives from PictureError, so its handler must come first. In the
    // other order its message, which starts with the file name, would get the name a second time.
    return readPictureFile(path);
  } catch (const PictureFileUnreadable& e) {
    throw Failure{"", e.what()};
  } catch (const PictureError& e) {
    throw Failure{path, e.what()};
  }
}

using Args = std::vector<std::string>;

int buildPicture(const Args& args, std::ostream&, std::ostream& err) {
  if (args.size() != 3) return usage(err, "build takes SOURCE and OUT");
  Picture picture;
  try {
    // Parsing finishes before OUT is touched, so a bad source leaves an existing file as it was. A
    // Failure from readText() is no PictureError and passes this handler unchanged.
    picture = parsePictureSource(readText(args[1]));
  } catch (const PictureError& e) {
    throw Failure{args[1], e.what()};
  }
  std::string error;
  if (!writePictureFile(args[2], picture, error)) throw Failure{"", error};
  return 0;
}

int showPicture(const Args& args, std::ostream& out, std::ostream& err) {
  TerminalColours colours = coloursOfTerminal();
  std::size_t at = 1;
  // An option counts only when a FILE follows it. "show --16" alone takes --16 as the file name,
  // and "show --32 FILE" leaves at on 1 and ends in the usage message, since 3 arguments are not
  // 2.
  if (args.size() == 3 && (args[1] == "--16" || args[1] == "--24")) {
    colours = args[1] == "--16" ? TerminalColours::sixteen : TerminalColours::trueColour;
    at = 2;
  }
  if (args.size() != at + 1) return usage(err, "show takes one FILE");
  out << pictureInColour(readPicture(args[at]), colours);
  return 0;
}

int printPictureText(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return usage(err, "text takes one FILE");
  out << pictureText(readPicture(args[1]));
  return 0;
}

int writePictureSource(const Args& args, std::ostream&, std::ostream& err) {
  if (args.size() != 3) return usage(err, "source takes FILE and OUT");
  const std::string source = formatPictureSource(readPicture(args[1]));
  writeText(args[2], source);
  return 0;
}

int drawPicturePng(const Args& args, std::ostream&, std::ostream& err) {
  if (args.size() != 3) return usage(err, "png takes FILE and OUT");
  const Picture picture = readPicture(args[1]);
  // As `show` has it: the default palette, blinking cells in their shown phase.
  ScreenView view;
  // The view only points into picture, which must stay alive and unchanged until the PNG is
  // written.
  view.page = picture.cells.data();
  view.palette = kDefaultPalette;
  view.blinkVisible = true;
  std::string error;
  if (!writeScreenPng(args[2], view, error)) throw Failure{"", error};
  return 0;
}

// Each command with its routine, which takes the whole command line (the command first).
struct Verb {
  std::string_view name;
  int (*run)(const Args& args, std::ostream& out, std::ostream& err);
};

// A new command needs its row here and its line in kUsage; nothing ties the two together.
constexpr Verb kVerbs[] = {{"build", buildPicture},
                           {"show", showPicture},
                           {"text", printPictureText},
                           {"source", writePictureSource},
                           {"png", drawPicturePng}};

// Only the exact name matches. The pointer leads into the constant table, so it stays valid, and
// null means there is no such command.
const Verb* verbNamed(std::string_view name) {
  for (const Verb& verb : kVerbs)
    if (verb.name == name) return &verb;
  return nullptr;
}

}  // namespace

int runPictureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The list starts with the command itself, without the program's name, so args[0] exists only
  // past this check.
  if (args.empty()) return usage(err, "no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    out << kUsage;
    return 0;
  }
  const Verb* verb = verbNamed(command);
  if (!verb) return usage(err, "unknown command " + quotedText(command));
  try {
    // Failure does not derive from std::exception, and it is the only type caught here, so a
    // routine must turn a PictureError into a Failure before it gets this far.
    return verb->run(args, out, err);
  } catch (const Failure& f) {
    err << "kalbosh-picture: " << (f.file.empty() ? "" : shownName(f.file) + ": ")
        << escapedControls(f.message) << "\n";
    return 1;
  }
}

}  // namespace kalbosh
