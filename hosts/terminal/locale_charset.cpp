/*
 * Asks the C library for the locale's character set and compares its name without case, hyphens or
 * underscores, so UTF-8, utf8 and Utf_8 all match.
 */
#include "hosts/terminal/locale_charset.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>

namespace kalbosh {

bool isUtf8Name(const std::string& name) {
  std::string plain;
  for (char c : name)
    if (c != '-' && c != '_') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain == "utf8";
}

Charset localeCharset() {
  // Comes before nl_langinfo, which would otherwise describe the C locale a program starts in.
  std::setlocale(LC_CTYPE, "");
  const char* name = nl_langinfo(CODESET);
  Charset charset{name ? name : "", false};
  charset.utf8 = isUtf8Name(charset.name);
  return charset;
}

}  // namespace kalbosh
