#pragma once
// Runs build/pixsheet as a child process in a directory of the test's own.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace pixsheet_test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `env` is added to its environment; with `out`, standard output goes there (and run.out stays
// empty).
ToolRun run_pixsheet(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, const std::filesystem::path& out = {});

// Another program, as found on the PATH (empty when it is not), run the same way.
std::filesystem::path program_on_path(const std::string& name);
ToolRun run_program(const std::filesystem::path& exe, const std::vector<std::string>& args, const std::filesystem::path& dir,
                    const std::vector<std::string>& env = {});
// One of Tiled's programs (tiled, tmxrasterizer), without a display.
ToolRun run_tiled_program(const std::string& name, const std::filesystem::path& dir, const std::vector<std::string>& args);

// The support library's whole files, under the names these tests use.
inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) { return testing_support::read_file(path); }
inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    testing_support::write_file(path, bytes);
}
inline void write_text(const std::filesystem::path& path, const std::string& text) {
    testing_support::write_file(path, text);
}

// Lines of a text, for checking that a message is one line.
int line_count(const std::string& text);

}  // namespace pixsheet_test
