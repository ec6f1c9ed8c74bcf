#pragma once
// The two ways a run of pixsheet can fail, each with its own exit status.

#include <stdexcept>
#include <string>

namespace pixsheet {

// A file that is missing, damaged or of the wrong shape, or an output that is in the way:
// exit status 1.
struct InputError : std::runtime_error {
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// A command line that does not say what to do: exit status 2.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr int exit_ok = 0;
inline constexpr int exit_bad_input = 1;
inline constexpr int exit_bad_usage = 2;

}  // namespace pixsheet
