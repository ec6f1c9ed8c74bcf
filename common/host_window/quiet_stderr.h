#pragma once
// Keeps standard error quiet while SDL looks for a display or a sound device: the libraries
// behind it report every backend that is not there (no sound card, no Wayland socket), and for
// the programs those are no errors at all. What matters is said afterwards, in one line.

#include <unistd.h>

#include <cstdio>

namespace window {

class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDERR_FILENO);
            std::fclose(null);
        }
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

}  // namespace window
