/*
 * Picks the folder to read pictures from: the current directory if it holds the wanted title, else
 * the first candidate beside the running program that does.
 */
#include "platform/pictures/picture_lookup.h"

#include <system_error>

#include "console/memory_image.h"

namespace kalbosh {

namespace fs = std::filesystem;

bool holdsPicture(const fs::path& folder, std::string_view title) {
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as no picture instead of throwing
  // here.
  return fs::is_regular_file(findFileIgnoringCase(folder, std::string(title)), ec);
}

fs::path programFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

std::optional<fs::path> findPictureFolderHolding(std::string_view title, const fs::path& program,
                                                 const std::vector<fs::path>& besideProgram) {
  if (holdsPicture(".", title)) return fs::path(".");
  // Without this, the relative folders would be searched from the current directory.
  if (program.empty()) return std::nullopt;
  for (const fs::path& relative : besideProgram)
    if (holdsPicture(program / relative, title)) return (program / relative).lexically_normal();
  return std::nullopt;
}

}  // namespace kalbosh
