#pragma once
// Runs build/pixsheet as a child process in a directory of the test's own.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pixsheet_test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun run_pixsheet(const std::filesystem::path& dir, const std::vector<std::string>& args);

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void write_text(const std::filesystem::path& path, const std::string& text);

// Lines of a text, for checking that a message is one line.
int line_count(const std::string& text);

}  // namespace pixsheet_test
