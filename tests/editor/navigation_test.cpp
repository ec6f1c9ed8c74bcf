// Stepping through objects and rows, the view of all objects and the help screen.
#include <gtest/gtest.h>

#include "editor_screen.h"
#include "support/pinned.h"
#include "support/run.h"
#include "support/screen_text.h"

using namespace editor_testing;
using testing_support::graphics_text;
using testing_support::run_script;
using testing_support::text_mode_text;

namespace {

const std::vector<Cell> pattern = {{0, 0}, {1, 1}, {2, 2}, {15, 0}, {0, 15}};

Picture with_pattern(Picture p, std::uint8_t colour) {
    for (Cell c : pattern) p.object(c.r, c.c, colour);
    return p;
}

}  // namespace

TEST(EditorNavigation, KeypadPlusAndMinusStoreAndReloadTheObject) {
    const std::string painted = editor.stroke("left", pattern) + editor.rest();
    const auto run = run_script("pixane", editor.start() + painted + editor.next_object() + "dump next.bin\n" +
                                              editor.previous_object() + "dump back.bin\n" + editor.quit());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(differences(run.file("next.bin"), Picture::editor(true, 1, 0, 0)), "");
    EXPECT_EQ(differences(run.file("back.bin"), with_pattern(Picture::editor(true, 0, 0, 1), 2)), "");
}

TEST(EditorNavigation, RowKeysLandOnObjectZero) {
    const auto run = run_script("pixane", editor.start() + editor.keys("KP+", 3) + editor.keys("PgDn", 2) +
                                              "dump down.bin\n" + editor.keys("KP+", 2) + editor.previous_row() +
                                              "dump up.bin\n" + editor.quit());
    EXPECT_EQ(differences(run.file("down.bin"), Picture::editor(true, 0, 2, 0)), "");
    EXPECT_EQ(differences(run.file("up.bin"), Picture::editor(true, 0, 1, 0)), "");
}

// A right-button stroke shows colour 2 on the grid but 255 in the working copy, so a store and
// regrid would show: at the ends of the bank these keys must do neither.
TEST(EditorNavigation, KeysAtTheEndsOfTheBankDoNothing) {
    struct Case {
        const char* to_the_end;
        int sp, rw;
        const char* key;
    };
    const Case cases[] = {
        {"", 0, 0, "KP-"},
        {"", 0, 0, "PgUp"},
        {"KP+", 9, 0, "KP+"},
        {"PgDn", 0, 9, "PgDn"},
    };
    for (const Case& c : cases) {
        const std::string s = editor.keys(c.to_the_end, *c.to_the_end ? 9 : 0) + editor.stroke("right", {{4, 4}}) +
                              editor.rest() + editor.key(c.key) + "dump d.bin\n";
        const auto run = run_script("pixane", editor.start() + s + editor.quit());
        Picture want = Picture::editor(true, c.sp, c.rw, 1);
        want.cell(4, 4, 2);
        want.copy_pixel(4, 4, 255);
        EXPECT_EQ(differences(run.file("d.bin"), want), "") << c.key;
    }
}

TEST(EditorNavigation, ViewWithNothingToShow) {
    const auto run =
        run_script("pixane", editor.start() + editor.key("v") + "dump view.bin\n" + editor.key("Space") + editor.quit());
    Picture want;
    want.text(1, 24, "Press Any Key to Return");
    EXPECT_EQ(differences(run.file("view.bin"), want, -1), "");
}

TEST(EditorNavigation, ViewShowsEachRowsUsedObjectsSideBySide) {
    // Row 0: positions 2 and 7 in colour 2; row 3: position 5 in colour 2 with a right-button
    // pixel (255). Then the editor comes back with row 3, position 5 current.
    const std::string s = editor.keys("KP+", 2) + editor.stroke("left", {{0, 0}}) + editor.keys("KP+", 5) +
                          editor.stroke("left", {{15, 15}}) + editor.keys("PgDn", 3) + editor.keys("KP+", 5) +
                          editor.stroke("left", pattern) + editor.stroke("right", {{8, 8}}) + editor.rest() + editor.key("v") +
                          "dump view.bin\n" + editor.key("Space") + "dump back.bin\n";
    const auto run = run_script("pixane", editor.start() + s + editor.quit());
    EXPECT_EQ(run.status, 0);

    Picture view;
    view.at(0, 0) = 2;         // row 0, position 2
    view.at(18 + 15, 15) = 2;  // row 0, position 7, next to it
    for (Cell c : pattern) view.at(c.c, 54 + c.r) = 2;
    view.at(8, 54 + 8) = 255;
    view.text(1, 24, "Press Any Key to Return");
    EXPECT_EQ(differences(run.file("view.bin"), view, -1), "");

    // The strip complete (no start-up box), the lines on, the object loaded and regridded.
    Picture back = with_pattern(Picture::editor(false, 5, 3, 1), 2);
    back.object(8, 8, 255);
    back.text(29, 24, "F1 - Help ");
    EXPECT_EQ(differences(run.file("back.bin"), back), "");
}

TEST(EditorNavigation, HelpScreenAndBackWithTheKeyTakenWhole) {
    // F5 leaves the help screen; had its second code stayed behind, the view's key wait would
    // take it and return at once.
    const std::string s = editor.stroke("left", pattern) + editor.rest() + editor.key("F1") + "dump help.bin\n" +
                          editor.key("F5") + "dump back.bin\n" + editor.key("v") + "dump view.bin\n" + editor.key("Space");
    const auto run = run_script("pixane", editor.start() + s + editor.quit());
    EXPECT_EQ(run.status, 0);
    const auto help = run.file("help.bin");
    ASSERT_EQ(help.size(), 4000u);
    EXPECT_EQ(text_mode_text(help, 1, 1, 11), "Help Screen");
    EXPECT_EQ(text_mode_text(help, 1, 25, 26), "   Press Any Key for Draw ");
    testing_support::expect_pinned("help-screen", help);  // every line and colour as it was
    EXPECT_EQ(differences(run.file("back.bin"), with_pattern(Picture::editor(false, 0, 0, 1), 2)), "");
    EXPECT_EQ(graphics_text(run.file("view.bin"), 1, 24, 23), "Press Any Key to Return");
    EXPECT_EQ(run.out,
              "Initialize 320 x 200 256 Colours\nGraphics Screen Closed Thank You\nThank You For Using PIXANE\n"
              "Initialize 320 x 200 256 Colours\nGraphics Screen Closed Thank You\nThank You For Using PIXANE\n");
}
