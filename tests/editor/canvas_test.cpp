// Painting, picking and the grid lines, through scripted runs of the editor.
#include <gtest/gtest.h>

#include <iterator>

#include "editor_screen.h"
#include "support/run.h"
#include "support/screen_text.h"

using namespace editor_testing;
using testing_support::pixel;
using testing_support::run_script;
namespace screen = testing_support::editor_screen;

namespace {
std::vector<std::uint8_t> dump_after(const std::string& steps) {
    const auto run = run_script("pixane", editor.start() + steps + "dump d.bin\n" + editor.quit());
    EXPECT_EQ(run.status, 0);
    return run.file("d.bin");
}
}  // namespace

TEST(EditorCanvas, ALeftStrokePaintsTheGridAndTheWorkingCopy) {
    const auto d = dump_after(editor.stroke("left", {{0, 0}, {0, 1}, {1, 1}, {15, 15}}) + editor.rest());
    Picture want = Picture::editor(true, 0, 0, 1);
    for (Cell c : {Cell{0, 0}, Cell{0, 1}, Cell{1, 1}, Cell{15, 15}}) want.object(c.r, c.c, 2);
    EXPECT_EQ(differences(d, want), "");
}

TEST(EditorCanvas, ARightStrokeShowsTheColourOnTheGridAnd255InTheCopy) {
    // After keypad + and - the grid is drawn from the stored object and shows 255; the current
    // colour is still 2 for the next left stroke.
    const std::string right = editor.stroke("right", {{2, 3}, {2, 4}}) + editor.rest();
    const auto during = dump_after(right);
    const auto after =
        dump_after(right + editor.next_object() + editor.previous_object() + editor.stroke("left", {{5, 5}}) + editor.rest());

    Picture want = Picture::editor(true, 0, 0, 1);
    want.cell(2, 3, 2), want.cell(2, 4, 2);
    want.copy_pixel(2, 3, 255), want.copy_pixel(2, 4, 255);
    EXPECT_EQ(differences(during, want), "");
    want.cell(2, 3, 255), want.cell(2, 4, 255);
    want.object(5, 5, 2);
    EXPECT_EQ(differences(after, want), "");
}

TEST(EditorCanvas, BothButtonsOrTheMiddleOneDoNothingAndShowNoCursor) {
    for (const std::vector<const char*>& buttons :
         {std::vector<const char*>{"left", "right"}, std::vector<const char*>{"middle"}}) {
        // Pressed away from the grid, so no pass sees one button alone over a cell.
        std::string s;
        for (const char* b : buttons) s += std::string("press ") + b + "\n";
        s += "wait 40\n" + editor.over_cell(3, 3) + "dump held.bin\n" + editor.rest();
        for (const char* b : buttons) s += std::string("release ") + b + "\n";
        s += "wait 40\n";
        const auto run = run_script("pixane", editor.start() + s + editor.quit());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(differences(run.file("held.bin"), Picture::editor(true), -1), "") << buttons.size();
    }
}

// A pick is seen through the next left stroke on cell (0, 0), which was painted in colour 2 first.
TEST(EditorCanvas, PickingColoursOnTheStrip) {
    struct Case {
        const char* what;
        const char* button;
        int acxm, acym;
        int picked;
    };
    const Case cases[] = {
        {"first swatch, under the start-up box", "left", 0, 0, 0},
        {"end of strip row 0", "left", 62, 0, 63},
        {"start of strip row 1", "left", 0, 1, 64},
        {"last swatch of strip row 3", "left", 62, 3, 252},
        {"right of the strip", "left", 63, 0, 0},
        {"fifth strip row, left button", "left", 0, 4, 2},
        {"fifth strip row, right button", "right", 0, 4, 253},
        {"fifth strip row, right button", "right", 1, 4, 254},
        {"fifth strip row, right button", "right", 2, 4, 255},
        {"first four strip rows, right button", "right", 5, 2, 2},
    };
    for (const Case& c : cases) {
        const std::string s = editor.stroke("left", {{0, 0}}) + over_swatch(c.acxm, c.acym) + editor.click(c.button) +
                              editor.stroke("left", {{0, 0}}) + editor.rest();
        const auto d = dump_after(s);
        EXPECT_EQ(pixel(d, screen::cell_x(0), screen::cell_y(0)), c.picked) << c.what;
        EXPECT_EQ(pixel(d, screen::copy_x, screen::copy_y), c.picked) << c.what;
    }
}

TEST(EditorCanvas, TheFirstSwatchCanBePickedOnceTheStripIsRedrawn) {
    const auto d = dump_after(editor.key("v") + editor.key("Space") + over_swatch(0, 0) + editor.click("left") +
                              editor.stroke("left", {{0, 0}}) + editor.rest());
    EXPECT_EQ(pixel(d, screen::copy_x, screen::copy_y), 1);
}

// The shared steps' pick_colour, each colour painted into a cell of its own: the ends of the
// strip's rows, the last colour the left button reaches, and the fifth row, which only the right
// one does.
TEST(EditorCanvas, PickColourGetsTheColourItNames) {
    constexpr int colours[] = {2, 63, 64, 126, 127, 190, 252, 253, 254, 255};
    constexpr int n = static_cast<int>(std::size(colours));
    std::string s;
    for (int i = 0; i < n; ++i) s += editor.pick_colour(colours[i]) + editor.paint_cell(1, i);
    const auto d = dump_after(s + editor.rest());
    for (int i = 0; i < n; ++i) EXPECT_EQ(pixel(d, screen::copy_x + i, screen::copy_y + 1), colours[i]) << i;
}

TEST(EditorCanvas, GTwiceLeavesEveryPixelAsItWas) {
    const std::string painted = editor.stroke("left", {{0, 0}, {7, 8}, {15, 15}}) + editor.rest();
    const auto on = dump_after(painted);
    const auto off = dump_after(painted + editor.key("g"));
    const auto again = dump_after(painted + editor.keys("g", 2));

    Picture want = Picture::editor(true, 0, 0, 1);
    for (Cell c : {Cell{0, 0}, Cell{7, 8}, Cell{15, 15}}) want.object(c.r, c.c, 2);
    EXPECT_EQ(differences(on, want), "");
    EXPECT_EQ(differences(again, want), "");
    want.grid_lines();  // XORed a second time: gone
    EXPECT_EQ(differences(off, want), "");
}

TEST(EditorCanvas, TheCursorInTheCornerLeavesNoTrace) {
    const auto d = dump_after("mouse 319.5 199\nwait 200\n" + editor.rest());
    EXPECT_EQ(differences(d, Picture::editor(true)), "");
}

TEST(EditorCanvas, OneUndoSnapshotPerStroke) {
    // u brings back the working copy as it was before the second stroke's first cell.
    const auto d = dump_after(editor.stroke("left", {{0, 0}, {0, 1}}) + editor.stroke("left", {{1, 0}, {1, 1}, {1, 2}}) +
                              editor.key("u") + editor.rest());
    Picture want = Picture::editor(true, 0, 0, 1);
    want.object(0, 0, 2), want.object(0, 1, 2);
    EXPECT_EQ(differences(d, want), "");
}
