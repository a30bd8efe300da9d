/*
 * Turns an error number into its fixed text, and an ending into one line for the player. An ending
 * without a file gets the fixed text alone; one with a file also names the folder.
 */
#include "console/console_error.h"

namespace kalbosh {

// The texts are literals, so the pointer stays valid for the whole run.
const char* errorMessage(int number) {
  switch (number) {
    case error::syntax:
      return "Syntax error";
    case error::outOfData:
      return "Out of DATA";
    case error::illegalFunctionCall:
      return "Illegal function call";
    case error::badFileName:
      return "Bad file name or number";
    case error::fileNotFound:
      return "File not found";
    case error::badFileMode:
      return "Bad file mode";
    case error::permissionDenied:
      return "Permission denied";
    case error::pathFileAccess:
      return "Path/File access error";
    case error::pathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

std::string describeErrorEnding(const ErrorEnding& ending) {
  if (ending.file.empty()) return errorMessage(ending.number);
  const std::string folder = std::filesystem::absolute(ending.folder).lexically_normal().string();
  // A trailing separator ("/x/." normalised) reads badly in a message.
  const std::string where =
      folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  // A missing file has its own wording; another error reads like "A.QZ1 in /opt/games: Bad file
  // mode".
  if (ending.number == error::fileNotFound) return ending.file + " not found in " + where;
  return ending.file + " in " + where + ": " + errorMessage(ending.number);
}

}  // namespace kalbosh
