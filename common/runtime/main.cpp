// The process's entry point: picks the host and runs the program on the emulated PC.
#include <array>
#include <cstdlib>
#include <string_view>

// The page's build leaves the headless host out: its scripts and streams would double the
// page's code, and a page has no script to run.
#ifndef PIXANE_WITH_HEADLESS
#define PIXANE_WITH_HEADLESS 1
#endif
#if PIXANE_WITH_HEADLESS
#include "host_headless/headless_host.h"
#endif
#if PIXANE_WITH_WINDOW
#include "host_window/window_host.h"
#endif
#if PIXANE_WITH_WEB
#include "host_web/web_host.h"
#endif

namespace {

struct HostChoice {
    std::string_view name;             // as PIXANE_HOST names it
    int (*run)(const char* program);   // runs the program to its end; the exit status
};

// The hosts this build has. The first is the one a program gets when PIXANE_HOST names none of
// them; a new host is one more line here (and its library in common/CMakeLists.txt).
constexpr std::array hosts{
#if PIXANE_WITH_WEB
    HostChoice{"web", web::run_web},
#endif
#if PIXANE_WITH_WINDOW
    HostChoice{"window", window::run_window},
#endif
#if PIXANE_WITH_HEADLESS
    HostChoice{"headless", [](const char*) { return headless::run_headless(); }},
#endif
};

}  // namespace

int main() {
    const char* wanted = std::getenv("PIXANE_HOST");
    for (const HostChoice& h : hosts) {
        if (wanted != nullptr && h.name == wanted) return h.run(PIXANE_PROGRAM_NAME);
    }
    return hosts.front().run(PIXANE_PROGRAM_NAME);
}
