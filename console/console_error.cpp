#include "console/console_error.h"

namespace kalbosh {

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

}  // namespace kalbosh
