#pragma once
// A screenshot: the page as the screen shows it, written as a PNG file of 720x400 pixels.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/ports.h"

namespace kalbosh {

// The PNG file's bytes for the view.
std::vector<std::uint8_t> screenPng(const ScreenView& view);

// Written whole or not at all (platform/files/output_file.h); false, with "FILE: reason" in
// `error`, when it cannot be written.
bool writeScreenPng(const std::filesystem::path& path, const ScreenView& view, std::string& error);

}  // namespace kalbosh
