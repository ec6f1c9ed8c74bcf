#pragma once
// Runs a program of the build under the headless host in a child set up as a test needs it: as
// another user, under a limit on its address space, and never for longer than the harness
// allows (a program that hangs is killed and reported, not waited for).

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace files_testing {

struct ChildOptions {
    uid_t uid = static_cast<uid_t>(-1);  // run as this user (and its group), when root
    gid_t gid = static_cast<gid_t>(-1);
    std::size_t address_space_bytes = 0;  // RLIMIT_AS, 0 for none
    int give_up_after_s = 60;             // the harness's timeout
    std::vector<std::string> args;        // the program's arguments
};

// The child's status when it could not be set up, or the program could not be started (for
// another user: the build lies where that user may not go).
inline constexpr int cannot_set_up = 126;
inline constexpr int cannot_start = 127;

struct ChildRun {
    int status = -1;   // exit status, 128 + signal when killed
    bool hung = false;  // killed by the harness's timeout
    std::string err;
    long max_rss_kb = 0;
};

// build/<program> in `dir` with `script` (for the headless host); standard error goes to a file
// in `dir`, standard output nowhere.
ChildRun run_child(const std::string& program, const std::filesystem::path& dir, const std::string& script,
                   const ChildOptions& options = {});

// Whether this build runs under AddressSanitizer (which needs far more address space).
constexpr bool sanitized_build() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
    return __has_feature(address_sanitizer);
#else
    return false;
#endif
}

}  // namespace files_testing
