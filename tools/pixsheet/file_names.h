#pragma once
// What a file's name says of it.

#include <filesystem>
#include <string>

namespace pixsheet {

// The extension in lower case, with its dot: ".std" for BANK.STD.
std::string lower_extension(const std::filesystem::path& path);

}  // namespace pixsheet
