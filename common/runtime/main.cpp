// The process's entry point: picks the host and runs the program on the emulated PC.
#include <cstdlib>
#include <cstring>

#include "host_headless/headless_host.h"
#include "host_window/window_host.h"

int main() {
    const char* host = std::getenv("PIXANE_HOST");
    if (host != nullptr && std::strcmp(host, "headless") == 0) return headless::run_headless();
    return window::run_window(PIXANE_PROGRAM_NAME);
}
