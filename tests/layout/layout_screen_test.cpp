// The layout screen (F8), driven through the headless host: the window drawn from a loaded map,
// its keys, clicks, and the way back to the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"
#include "support/screen_text.h"

using namespace layout_tests;
using testing_support::graphics_text;
using testing_support::pixel;

namespace {

struct Cell {
    int x, y, value;
};

// A map whose cells of rows 0..49 tell where they lie, so the window shows its origin. It holds
// no animation frame (35..37), so that only the cells a test puts there animate.
Bank positional_map() {
    // All 100 objects get a picture, so each value the loop below writes can be recognised on the
    // screen.
    Bank bank;
    for (int n = 0; n < 100; ++n) bank.use(n);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y) {
            // One column further adds 7 and one row further adds 13, modulo 100, so a window that
            // is off by one cell shows other pictures. Cell (5, 0) would be 35 and becomes 25.
            const int v = (7 * x + 13 * y) % 100;
            bank.map.at(x, y) = v >= 35 && v <= 37 ? v - 10 : v;
        }
    return bank;
}

// Object 57 gives "SP= 7 RW= 5". Any object from 0 to 99 gives 11 characters, the length the tests
// read from the status line.
std::string status_for(int object) {
    return "SP= " + std::to_string(object % 10) + " RW= " + std::to_string(object / 10);
}

std::vector<std::uint8_t> window_cell(const std::vector<std::uint8_t>& dump, int c, int r) {
    return block(dump, 16 * c, 16 * r);
}

// Every one of the 220 window cells shows map cell (lox + c, loy + r): its object, or black.
void expect_window(const std::vector<std::uint8_t>& dump, const Bank& bank, int lox, int loy) {
    ASSERT_EQ(dump.size(), 64000u);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 20; ++c) {
            const int v = bank.map.at(lox + c, loy + r);
            const auto want = (v >= 0 && v <= 99) ? picture(v) : empty_block();
            EXPECT_EQ(window_cell(dump, c, r), want) << "window cell " << c << "," << r << " value " << v;
        }
}

// The Space answers the "Press Any Key to Return" that q brings up; without it the next key of the
// script would be used up there. The string can be built at namespace scope because editor is
// defined earlier in this unit and so is initialised first.
const std::string leave = editor.key("q") + editor.key("Space");

}  // namespace

TEST(LayoutScreen, EnteringDrawsTheWindowAndTakesTheLastShownObject) {
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        int current;
    };
    // The window is drawn row by row from the top and left to right, and the last cell that holds
    // an object decides the current one. So 57 at (3, 10) wins over 23 at (19, 9). With no object
    // in the window the result is 0, not the 23 the editor was on.
    const Case cases[] = {
        {"an empty window", {}, 0},
        {"57 last, lowest row first", {{0, 0, 12}, {19, 9, 23}, {3, 10, 57}}, 57},
        {"rightmost of the lowest row", {{19, 10, 41}, {0, 10, 8}, {18, 10, 65}}, 41},
        {"cells outside the window", {{0, 0, 12}, {20, 0, 44}, {0, 11, 45}}, 12},
        {"values above 99 are empty and decode to nothing", {{3, 10, 57}, {10, 10, 150}, {19, 10, 32767}}, 57},
        {"only values above 99", {{0, 0, 100}, {5, 5, 999}}, 0},
        {"other negative values are empty", {{2, 2, 31}, {4, 2, -5}}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bank bank;
        for (int n = 0; n < 100; ++n) bank.use(n);
        for (const Cell& cell : c.cells) bank.map.at(cell.x, cell.y) = cell.value;
        // From object (2, 3) in the editor, so an unchanged current object shows.
        auto run = run_loaded(bank, editor.next_row() + editor.next_row() + editor.keys("KP+", 3) + editor.key("F8") +
                                        "dump in.bin\n" + editor.key("x") + "dump key.bin\n");
        const auto in = run.file("in.bin");
        expect_window(in, bank, 0, 0);
        EXPECT_EQ(graphics_text(in, 20, 24, 9), "Q to Exit");
        // The status line is read after an extra key because it is printed when a key arrives. The
        // x has no other effect.
        EXPECT_EQ(graphics_text(run.file("key.bin"), 20, 23, 11), status_for(c.current));
    }
}

TEST(LayoutScreen, AClickPlacesTheCurrentObjectAndReportsTheCell) {
    Bank bank;
    bank.use(57, 0);
    // The only filled cell makes 57 the current object on entry. It lies in row 10, so it also
    // serves as the target of the right click that must be refused.
    bank.map.at(3, 10) = 57;
    // Window cell (4, 2): acxm 4, acym 2, (5 + 1) * 7.
    auto run = run_loaded(bank, editor.key("F8") + editor.click_at(4 * 16 + 8, 2 * 16 + 8) + "dump placed.bin\n" +
                                    editor.click_at(3 * 16 + 8, 10 * 16 + 8, "right") + leave + editor.save_as("S"));
    const auto placed = run.file("placed.bin");
    // The third number comes from object 57: its row 5 plus one, times its position 7.
    EXPECT_EQ(graphics_text(placed, 1, 23, 6), "4 2 42");
    EXPECT_EQ(block(placed, 4 * 16 + 1, 2 * 16), picture(57));
    const Saved s = saved(run, "S");
    ASSERT_TRUE(s.map.has_value());
    // The click at pixel (72, 40) falls into cell (4, 2) after division by 16. With the origin at
    // 0, 0 this is also the map cell.
    EXPECT_EQ(s.map->at(4, 2), 57);
    EXPECT_EQ(s.map->at(3, 10), 57) << "window row 10 takes no click, not even the right button";
    EXPECT_EQ(s.bank().records[57].flag, 1) << "placing an empty object marks it used";
}

TEST(LayoutScreen, WindowKeysHoldTheOriginInBoundsAndAlwaysRedraw) {
    struct Case {
        std::string keys;
        int lox, loy;
    };
    // The limits keep the window inside the map: 80 + 20 columns end at column 99, and row 39 + 10
    // is the last row of the positional map. In the first two cases the origin cannot move, so
    // only the redraw shows that the key acted.
    const Case cases[] = {
        {editor.key("i"), 0, 0},
        {editor.key("j"), 0, 0},
        {editor.keys("k", 85), 80, 0},
        {editor.keys("m", 50), 0, 39},
        {editor.keys("k", 3) + editor.key("j"), 2, 0},
        {editor.keys("m", 3) + editor.key("i"), 0, 2},
    };
    const Bank bank = positional_map();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.lox << "," << c.loy);
        // Keypad + first: only a redraw puts the current object back to the last shown cell's.
        auto run = run_loaded(bank, editor.key("F8") + editor.key("KP+") + c.keys + editor.key("x") + "dump w.bin\n");
        const auto w = run.file("w.bin");
        expect_window(w, bank, c.lox, c.loy);
        EXPECT_NE(graphics_text(w, 20, 24, 9), "Q to Exit") << "the redraw clears the whole picture";
        // At origin 0, 0 the last cell is (19, 10) with (133 + 130) % 100 = 63. The keypad + had
        // moved on to 64, so the line would show 64 if nothing had been redrawn.
        EXPECT_EQ(graphics_text(w, 20, 23, 11), status_for(bank.map.at(c.lox + 19, c.loy + 10)));
    }
}

TEST(LayoutScreen, KeypadStepsTheCurrentObjectThroughTheWholeBank) {
    struct Case {
        const char* key;
        int from, to;
    };
    // Steps run across the rows of the bank, as from 39 to 40, and stop at 0 and 99 instead of
    // wrapping round.
    const Case cases[] = {
        {"KP+", 39, 40}, {"KP+", 25, 26}, {"KP+", 99, 99},
        {"KP-", 40, 39}, {"KP-", 10, 9},  {"KP-", 25, 24}, {"KP-", 0, 0},
        // The main keyboard's + and - are not the keypad's.
        {"+", 25, 25},   {"-", 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " from " << c.from);
        Bank bank;
        for (int n = 0; n < 100; ++n) bank.use(n);
        // As the only object in the window, this cell sets the starting object on entry.
        bank.map.at(0, 0) = c.from;
        auto run = run_loaded(bank, editor.key("F8") + editor.key(c.key) + "dump lag.bin\n" + editor.key("x") +
                                        "dump now.bin\n" + editor.click_at(5 * 16 + 8, 5 * 16 + 8) + leave +
                                        editor.save_as("S"));
        // The line is printed before the key acts, so it shows the object one key behind.
        EXPECT_EQ(graphics_text(run.file("lag.bin"), 20, 23, 11), status_for(c.from));
        // The x brings the status line up to date without stepping the object again.
        EXPECT_EQ(graphics_text(run.file("now.bin"), 20, 23, 11), status_for(c.to));
        const Saved s = saved(run, "S");
        ASSERT_TRUE(s.map.has_value());
        EXPECT_EQ(s.map->at(5, 5), c.to) << "the click places the stepped object";
    }
}

TEST(LayoutScreen, CapitalsDoNothingButQLeavesLikeQ) {
    Bank bank;
    for (int n = 0; n < 100; ++n) bank.use(n);
    // A frame cell in the animated block gives the animation something to change if a capital A
    // were to start it. The four x presses below allow it several passes.
    bank.map.at(0, 0) = 35;
    bank.map.at(1, 0) = 12;
    for (const char* q : {"q", "Q"}) {
        SCOPED_TRACE(q);
        auto run = run_loaded(bank, editor.key("F8") + editor.key("I") + editor.key("J") + editor.key("K") + editor.key("M") +
                                        editor.key("A") + editor.keys("x", 4) + "dump caps.bin\n" + editor.key(q) +
                                        "dump left.bin\n" + editor.key("Space") + editor.save_as("S"));
        const auto caps = run.file("caps.bin");
        EXPECT_EQ(graphics_text(caps, 20, 24, 9), "Q to Exit") << "no redraw was made";
        EXPECT_EQ(window_cell(caps, 0, 0), picture(35)) << "the animation did not start";
        EXPECT_EQ(window_cell(caps, 1, 0), picture(12));
        // This prompt shows that the key left the layout screen. The Space then answers it, so
        // that the save reaches the editor.
        EXPECT_EQ(graphics_text(run.file("left.bin"), 1, 22, 23), "Press Any Key to Return");
        const Saved s = saved(run, "S");
        ASSERT_TRUE(s.map.has_value()) << "the editor took s after the layout screen";
        EXPECT_EQ(s.map->at(0, 0), 35);
    }
}

TEST(LayoutScreen, OnlyWindowRowsZeroToNineTakeClicks) {
    struct Case {
        int y;
        const char* button;
        int row;  // the window row under the mouse
        bool accepted;
    };
    const Case cases[] = {
        {150, "left", 9, true},    {144, "right", 9, true},  {160, "left", 10, false}, {175, "left", 10, false},
        {175, "right", 10, false}, {183, "left", 11, false}, {199, "left", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " at line " << c.y);
        Bank bank;
        // The object starts with pixels but flag 0, so the flag tells whether a click was
        // accepted. The map cannot always tell: a right click on the empty cell (4, 9) leaves -1,
        // and 12 placed on (4, 10) would change nothing.
        bank.use(12, 0);
        bank.map.at(4, 10) = 12;  // the last shown cell: the current object is 12
        auto run = run_loaded(bank, editor.key("F8") + editor.click_at(4 * 16 + 8, c.y, c.button) + "dump c.bin\n" + leave +
                                        editor.save_as("S"));
        const Saved s = saved(run, "S");
        ASSERT_TRUE(s.map.has_value());
        // A refused click leaves 12 in row 10 and -1 in the rows below. An accepted left click
        // writes 12, an accepted right click -1. Making a std::string of one side compares the
        // text, not the pointers.
        const int want = !c.accepted ? (c.row == 10 ? 12 : -1) : (c.button == std::string("left") ? 12 : -1);
        EXPECT_EQ(s.map->at(4, c.row), want);
        EXPECT_EQ(s.bank().records[12].flag, c.accepted ? 1 : 0) << "only an accepted click marks the current object used";
        const auto dump = run.file("c.bin");
        if (!c.accepted) {
            EXPECT_EQ(graphics_text(dump, 1, 23, 6), "      ") << "no cell report";
            if (c.row == 10) {
                EXPECT_EQ(window_cell(dump, 4, 10), picture(12));
            }
        }
    }
}

TEST(LayoutScreen, APlacedTileSitsOnePixelRightOfTheRedrawsPlace) {
    Bank bank;
    bank.use(0);
    auto run = run_loaded(bank, editor.key("F8") + editor.click_at(2 * 16 + 8, 3 * 16 + 8) + "dump click.bin\n" +
                                    editor.key("j") + "dump redraw.bin\n");
    const auto placed = run.file("click.bin");
    // The placed tile covers columns 33 to 48 and the redrawn one 32 to 47, so columns 32 and 48
    // tell them apart. Test pictures hold no colour 0, so a 0 there means nothing was painted. The
    // j cannot move the origin further left and only redraws.
    EXPECT_EQ(block(placed, 33, 48), picture(0));
    for (int line = 48; line < 64; ++line) EXPECT_EQ(pixel(placed, 32, line), 0) << line;
    const auto redrawn = run.file("redraw.bin");
    EXPECT_EQ(block(redrawn, 32, 48), picture(0));
    for (int line = 48; line < 64; ++line) EXPECT_EQ(pixel(redrawn, 48, line), 0) << line;
}

TEST(LayoutScreen, LeavingRestoresTheEditorScreenWithTheGridOn) {
    Bank bank;
    bank.use(3);
    bank.use(0);
    // Entering makes 0 the current object, and the keypad + then steps to 1. Object 3 on the way
    // back can therefore only be the one the editor had before F8.
    bank.map.at(0, 0) = 0;
    for (int g : {0, 1}) {
        SCOPED_TRACE(testing::Message() << g << " presses of g before F8");
        auto run = run_loaded(bank, editor.keys("KP+", 3) + editor.keys("g", g) + editor.key("F8") + editor.key("KP+") + leave +
                                        "dump back.bin\n");
        const auto back = run.file("back.bin");
        ASSERT_EQ(back.size(), 64000u);
        // The lines must be there whether or not g was pressed before F8.
        EXPECT_EQ(pixel(back, 51, 64), 24) << "a horizontal grid line";
        EXPECT_EQ(pixel(back, 50, 66), 24) << "a vertical grid line";
        EXPECT_EQ(pixel(back, 2, 1), 1) << "the palette strip's first swatch";
        EXPECT_EQ(graphics_text(back, 29, 24, 10), "F1 - Help ");
        EXPECT_EQ(block(back, screen::copy_x, screen::copy_y), picture(3)) << "the object of before F8 is current again";
        EXPECT_EQ(graphics_text(back, 30, 4, 4), "Sp:3");
    }
}

TEST(LayoutScreen, TheOriginIsKeptBetweenVisitsAndTheAnimationIsNot) {
    Bank bank = positional_map();
    bank.map.at(0, 0) = 35;  // in the animated block, off the window once it moves
    // The keys k, k and m move the origin to (2, 1) before the animation starts. The x presses
    // give it passes to run, and the wait after q lets the last one finish before the dump.
    auto run = run_loaded(bank, editor.key("F8") + editor.keys("k", 2) + editor.key("m") + editor.key("a") + editor.keys("x", 4) +
                                    editor.key("q") + "wait 100\ndump first.bin\n" + editor.key("Space") + editor.key("F8") +
                                    editor.keys("x", 4) + "dump second.bin\n" + leave + editor.save_as("S"));
    const auto first = run.file("first.bin");
    const auto second = run.file("second.bin");
    ASSERT_EQ(second.size(), 64000u);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 20; ++c) {
            // Cell (0, 0) is where the first visit painted its frames, so it is checked separately
            // below. The others show map columns from 2 on, which the animated map cell (0, 0)
            // cannot affect.
            if (r == 0 && c == 0) continue;
            EXPECT_EQ(window_cell(second, c, r), picture(bank.map.at(2 + c, 1 + r))) << c << "," << r;
        }
    EXPECT_EQ(window_cell(second, 0, 0), picture(bank.map.at(2, 1))) << "no frame painted on the second visit";
    const Saved s = saved(run, "S");
    ASSERT_TRUE(s.map.has_value());
    // The value stays -1 unless the cell matches one of the three frames completely. The prompt
    // after q lies in text row 22 and does not cover this cell.
    int frame = -1;
    for (int f = 35; f <= 37; ++f)
        if (window_cell(first, 0, 0) == picture(f)) frame = f;
    EXPECT_NE(frame, -1) << "the first visit painted a frame at the window's top-left cell";
    // The save comes after the second visit, so a frame that had moved on there would differ from
    // the one in the first dump.
    EXPECT_EQ(s.map->at(0, 0), frame) << "the map keeps the frame reached";
}
