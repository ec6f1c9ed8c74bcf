#include "host_window/window_host.h"

#include <cstdio>

namespace window {

// Placeholder until the SDL host is written: there is no window yet.
int run_window(const char* program_name) {
    std::fprintf(stderr, "%s: no window host in this build; use PIXANE_HOST=headless\n", program_name);
    return 1;
}

}  // namespace window
