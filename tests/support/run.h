#pragma once
// Runs a program of the toolset under the headless host and collects what it left behind.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace testing_support {

struct Run {
    int status = -1;        // the program's exit status
    std::string out;        // what reached the terminal's standard output
    std::string err;        // and its standard error
    std::filesystem::path dir;  // where it ran; dumps and saved files are here

    // The bytes of a file the run left in its directory (empty if there is none).
    Bytes file(const std::string& name) const { return read_file(dir / name); }
    std::string text(const std::string& name) const { return text_file(dir / name); }
};

// This process's environment less its PIXANE_ variables, plus `extra`: what every child run of
// the tests gets, so that a variable set for the test run does not reach the program.
class ChildEnvironment {
public:
    explicit ChildEnvironment(std::vector<std::string> extra);
    // For execve and posix_spawn; valid while this lives.
    char** envp() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

// Runs `exe` with these arguments in `dir`, standard input from /dev/null and the two output
// streams into the given files. The environment is this process's, less its PIXANE_ variables,
// plus `extra_env`. Returns the exit status (128 + signal if it was killed), or -1 (with a test
// failure) if it could not start.
int spawn_and_wait(const std::filesystem::path& exe, const std::vector<std::string>& args,
                   const std::filesystem::path& dir, const std::vector<std::string>& extra_env,
                   const std::filesystem::path& out_file, const std::filesystem::path& err_file);

// The same, but returns at once with the child's process id (-1, with a test failure, if it could
// not start); the caller waits for it.
int spawn(const std::filesystem::path& exe, const std::vector<std::string>& args, const std::filesystem::path& dir,
          const std::vector<std::string>& extra_env, const std::filesystem::path& out_file,
          const std::filesystem::path& err_file);

// A fresh directory under the test's temporary area, named after the running test.
std::filesystem::path fresh_dir();

// Runs build/<program> in `dir` (a fresh one when empty) with the given script text.
Run run_script(const std::string& program, const std::string& script,
               std::filesystem::path dir = {});

// The id of no process now: the owner of what a process that is gone left behind.
int vanished_pid();

std::filesystem::path build_dir();
std::filesystem::path source_dir();

}  // namespace testing_support
