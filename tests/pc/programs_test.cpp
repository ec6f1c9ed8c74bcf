// What each program leaves in the terminal: the mode switch's line, then its closing lines.
#include <gtest/gtest.h>

#include "support/run.h"

using testing_support::run_script;

namespace {
constexpr const char* opening = "Initialize 320 x 200 256 Colours\n";
constexpr const char* closed = "Graphics Screen Closed Thank You\n";
}  // namespace

TEST(Terminal, EditorAndPlayersCloseWithTheirOwnSecondLine) {
    struct Case {
        const char* program;
        const char* script;
        const char* second_line;
    };
    const Case cases[] = {
        {"pixane", "key Space\nwait 200\nkey Esc\nwait 100\nkey y\n", "Thank You For Using PIXANE\n"},
        {"anim", "wait 200\nkey x\n", "Created using Pixane\n"},
        {"num", "wait 50\nkey Space\nwait 12000\nkey Space\n", "Created using Pixane\n"},
    };
    for (const Case& c : cases) {
        const auto run = run_script(c.program, c.script);
        // Status 0 means the program ended by itself; had the script run out first, the host would
        // have ended it with status 3.
        EXPECT_EQ(run.status, 0) << c.program << ": " << run.err;
        EXPECT_EQ(run.out, std::string(opening) + closed + c.second_line) << c.program;
    }
}

TEST(Terminal, AStartUpFailureShownInGraphicsModeReachesTheTerminal) {
    // host lines must come before the first timed command, so nomouse stands ahead of the key.
    const auto run = run_script("pixane", "host nomouse\nkey Space\n");
    // 1 is the program's own failure, as against 2 for a script the host rejects. The closing line
    // is absent from the output compared below.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(opening) + "No Mouse Driver Present - Please Load Mouse Driver\n");
}
