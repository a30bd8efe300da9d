#pragma once
// Where the programs read their pictures: a folder of the player's own, else the one the build or
// the install put beside the program; where neither holds the title, a program reads the copies
// built into it (built_in_pictures.h).

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace kalbosh {

// Whether `folder` holds the picture `title` as a file, its name in any letter case.
bool holdsPicture(const std::filesystem::path& folder, std::string_view title);

// The folder of the running program, symbolic links resolved; empty when it cannot be told.
std::filesystem::path programFolder();

// The current directory when it holds the picture `title` (the one a program shows first, so a
// folder with it is taken as the player's own set); else the first of `besideProgram` (folders
// relative to `program`) that holds it; nothing when none does, and the program then reads the
// copies built into it.
std::optional<std::filesystem::path> findPictureFolderHolding(
    std::string_view title, const std::filesystem::path& program,
    const std::vector<std::filesystem::path>& besideProgram);

}  // namespace kalbosh
