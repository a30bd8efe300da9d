#pragma once
// Where the programs read their pictures: a folder of the player's own, else the one the build or
// the install put beside the program.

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
// relative to `program`) that holds it; else the first of them that exists; else the current
// directory.
std::filesystem::path findPictureFolder(std::string_view title, const std::filesystem::path& program,
                                        const std::vector<std::filesystem::path>& besideProgram);

// The current directory or the first of `besideProgram` that holds the picture `title`, as
// findPictureFolder looks; nothing when none does (a program then reads the copies built into it).
std::optional<std::filesystem::path> findPictureFolderHolding(
    std::string_view title, const std::filesystem::path& program,
    const std::vector<std::filesystem::path>& besideProgram);

}  // namespace kalbosh
