// Start-up, its failures and the exit, through the headless host.
#include <gtest/gtest.h>

#include "editor_screen.h"
#include "support/pinned.h"
#include "support/run.h"
#include "support/screen_text.h"

using namespace editor_testing;
using testing_support::run_script;
using testing_support::text_mode_attribute;
using testing_support::text_mode_text;

namespace {
constexpr const char* init_line = "Initialize 320 x 200 256 Colours\n";
constexpr const char* closing_lines = "Graphics Screen Closed Thank You\nThank You For Using PIXANE\n";
}  // namespace

TEST(EditorStart, BannerThenTheEditorScreenThenTheClosingLines) {
    const auto run = run_script("pixane", "dump banner.bin\n" + editor.start() + "dump screen.bin\n" + editor.quit());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(init_line) + closing_lines);

    const auto banner = run.file("banner.bin");
    ASSERT_EQ(banner.size(), 4000u);
    EXPECT_EQ(text_mode_text(banner, 1, 2, 9), "Pixane 97");
    EXPECT_EQ(text_mode_attribute(banner, 1, 2), 4);
    testing_support::expect_pinned("banner", banner);  // every line and colour as it was

    // The strip with the start-up box over its first swatch, the grid lines, the version line
    // and the status lines; everything else black.
    EXPECT_EQ(differences(run.file("screen.bin"), Picture::editor(true)), "");
}

TEST(EditorStart, NothingIsSavedAtExit) {
    const auto run = run_script("pixane", editor.start() + editor.stroke("left", {{0, 0}, {0, 1}}) + editor.quit());
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(run.dir)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"script.txt", "stderr.txt", "stdout.txt"}));
}

// The save-under buffer takes 350 bytes (352, in whole paragraphs) and the bank 27200; each
// failure prints its line on the graphics screen and ends with status 1.
TEST(EditorStart, FailuresAtStartUpEndWithTheirMessageAndStatusOne) {
    struct Case {
        const char* host;
        const char* message;
    };
    const Case cases[] = {
        {"host nomouse\n", "No Mouse Driver Present - Please Load Mouse Driver\n"},
        {"host heap 351\n", "Not enough memory to allocate buffer\n"},
        {"host heap 352\n", "Could Not Allocate Memory for Objects\n"},
        {"host heap 27551\n", "Could Not Allocate Memory for Objects\n"},
    };
    for (const Case& c : cases) {
        const auto run = run_script("pixane", c.host + editor.start() + editor.quit());
        EXPECT_EQ(run.status, 1) << c.host;
        EXPECT_EQ(run.out, std::string(init_line) + c.message) << c.host;
    }
}

TEST(EditorStart, JustEnoughMemoryIsEnough) {
    const auto run = run_script("pixane", "host heap 27552\n" + editor.start() + editor.quit());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(init_line) + closing_lines);
}
