// The process's entry point: picks the host and runs the program on the emulated PC.
#include <array>
#include <cstdlib>
#include <string_view>

#include "host_headless/headless_host.h"
#if PIXANE_WITH_WINDOW
#include "host_window/window_host.h"
#endif

namespace {

struct HostChoice {
    std::string_view name;             // as PIXANE_HOST names it
    int (*run)(const char* program);   // runs the program to its end; the exit status
};

// The hosts this build has. The first is the one a program gets when PIXANE_HOST names none of
// them; a new host is one more line here (and its library in common/CMakeLists.txt).
constexpr std::array hosts{
#if PIXANE_WITH_WINDOW
    HostChoice{"window", window::run_window},
#endif
    HostChoice{"headless", [](const char*) { return headless::run_headless(); }},
};

}  // namespace

int main() {
    const char* wanted = std::getenv("PIXANE_HOST");
    for (const HostChoice& h : hosts) {
        if (wanted != nullptr && h.name == wanted) return h.run(PIXANE_PROGRAM_NAME);
    }
    return hosts.front().run(PIXANE_PROGRAM_NAME);
}
