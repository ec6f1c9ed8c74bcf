#pragma once
// Runs a shell command line for the documentation and package tests and keeps what it printed.

#include <filesystem>
#include <string>

namespace docs_test {

struct Output {
    int status = -1;  // the exit status, -1 when the command could not run or was killed
    std::string text; // standard output (and standard error, when the command line sends it there)
};

Output run(const std::string& command_line);

// A command-line word for the shell: the path in single quotes.
std::string quoted(const std::filesystem::path& path);

}  // namespace docs_test
