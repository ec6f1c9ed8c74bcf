// Prints the random editor session of a seed, to run or read by hand:
//   soak_script SEED [EVENTS] > session.txt
//   PIXANE_HOST=headless PIXANE_SCRIPT=session.txt build/pixane
#include <cstdio>
#include <cstdlib>

#include "editor_session.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soak_script SEED [EVENTS]\n");
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const long events = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 25000;
    const soak::EditorSession session = soak::editor_session(seed, events);
    std::fputs(session.script.c_str(), stdout);
    std::fprintf(stderr, "%ld events, %zu checkpoints\n", session.events, session.checkpoints.size());
    return 0;
}
