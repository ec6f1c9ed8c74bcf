// The editor's functions and shared state seen from inside: the bank after start-up, the cell
// mapping, the canvas routines and the row counters, which the screen does not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <tuple>

#include "dos.h"
#include "editor/files.h"
#include "editor/pixane.h"
#include "editor_screen.h"
#include "support/machine_fixture.h"
#include "support/run.h"
#include "support/screen_text.h"
#include "text/text.h"

using namespace editor_testing;

namespace {

// The editor's state is module-level; each test starts from the values it had at load time,
// every variable of the editor's own list of them.
using SharedState = std::vector<std::uint8_t>;

SharedState capture() {
    SharedState s;
    for (const module_variable& v : module_state()) {
        const auto* bytes = static_cast<const std::uint8_t*>(v.at);
        s.insert(s.end(), bytes, bytes + v.bytes);
    }
    return s;
}

void restore(const SharedState& s) {
    std::size_t at = 0;
    for (const module_variable& v : module_state()) {
        std::memcpy(v.at, s.data() + at, v.bytes);
        at += v.bytes;
    }
}

const SharedState initial_state = capture();

class EditorState : public testing_support::MachineTest {
protected:
    void SetUp() override {
        restore(initial_state);
        MachineTest::SetUp();
    }
    // Graphics mode, the save-under buffer and the bank, as start-up makes them.
    void open_editor() {
        Init_Mode();
        Init_Screen();
        initarray();
    }
    std::uint8_t px(int x, int y) { return m().video().pixels()[static_cast<std::size_t>(y) * 320 + x]; }
    void set_px(int x, int y, std::uint8_t c) { screen[y * 320 + x] = c; }
    std::vector<std::uint8_t> frame() { return {m().video().pixels().begin(), m().video().pixels().end()}; }
    // The mouse driver's position, snapped as a pass of the main loop does it.
    void mouse_at(int driver_x, int driver_y, int buttons = 0) {
        xm = static_cast<std::int16_t>(driver_x);
        ym = static_cast<std::int16_t>(driver_y);
        button = static_cast<std::int16_t>(buttons);
        Calc_Coords();
    }
    // The whole editor, run to its end on this machine with a script.
    int run_editor(const std::string& script) {
        boot(script);
        return pc::run_program(m());
    }
};

}  // namespace

TEST_F(EditorState, CalcCoordsSnapsToTheCellInSixteenBits) {
    struct Case {
        int sval, x, y;
        int acxm, acym, xm, ym;
        unsigned val;
    };
    const Case cases[] = {
        {5, 0, 0, 0, 0, 1, 0, 1},
        {5, 9, 4, 0, 0, 1, 0, 1},
        {5, 10, 5, 1, 1, 6, 5, 1606},
        {5, 510, 0, 51, 0, 256, 0, 256},
        {5, 104, 66, 10, 13, 51, 65, 20851},  // zoomed-grid cell (0, 0)
        {5, 639, 199, 63, 39, 316, 195, 62716},
        {16, 639, 199, 19, 12, 305, 192, 61745},
        {16, 31, 15, 0, 0, 1, 0, 1},
        {16, 32, 16, 1, 1, 17, 16, 5137},
    };
    for (const Case& c : cases) {
        sval = static_cast<std::int16_t>(c.sval);
        mouse_at(c.x, c.y);
        EXPECT_EQ(acxm, c.acxm) << c.x << "," << c.y;
        EXPECT_EQ(acym, c.acym) << c.x << "," << c.y;
        EXPECT_EQ(xm, c.xm) << c.x << "," << c.y;
        EXPECT_EQ(ym, c.ym) << c.x << "," << c.y;
        EXPECT_EQ(val, c.val) << c.x << "," << c.y;
    }
}

TEST_F(EditorState, TheBankAfterStartUp) {
    // Something else on the far heap first, so the block does not start at the heap's start.
    dos::farmalloc(100);
    open_editor();
    ASSERT_NE(st1, nullptr);
    EXPECT_EQ(p, st1 + 100) << "p ends just past the last record";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(st1);
    EXPECT_TRUE(std::all_of(bytes, bytes + bank_bytes, [](std::uint8_t b) { return b == 0; }))
        << "the far heap hands out garbage; the block must be cleared";
    const std::uint8_t zeros[10] = {};
    for (int r = 0; r < 10; ++r) {
        const animrow& row = animobjects[r];
        EXPECT_EQ(row.posx, 100);
        EXPECT_EQ(row.posy, 100);
        EXPECT_EQ(row.objcount, 0);
        EXPECT_EQ(std::memcmp(row.reserved1, zeros, 10), 0);
        EXPECT_EQ(std::memcmp(row.reserved2, zeros, 8), 0);
        EXPECT_EQ(std::memcmp(row.reserved3, zeros, 2), 0);
        for (int s = 0; s < 10; ++s) {
            EXPECT_EQ(row.obj[s].off, (r * 10 + s) * 272) << r << "," << s;
            EXPECT_EQ(&objrec(r, s), st1 + r * 10 + s);
        }
    }
    int empty = 0, zero = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) {
            if (layarr[x][y] == -1 && y < 50) ++empty;
            if (layarr[x][y] == 0 && y >= 50) ++zero;
        }
    EXPECT_EQ(empty, 5000);
    EXPECT_EQ(zero, 5000);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(savedarea[i].used, 0);
    EXPECT_EQ(memflag, 0);
}

TEST_F(EditorState, ClearDataClearsPixelsOnly) {
    open_editor();
    for (int k = 0; k < 100; ++k) {
        std::memset(st1[k].shp, k + 1, sizeof st1[k].shp);
        st1[k].flag = 1;
        st1[k].w = 7;
    }
    animobjects[4].objcount = 3;
    ClearData();
    for (int k = 0; k < 100; ++k) {
        EXPECT_TRUE(std::all_of(st1[k].shp, st1[k].shp + 256, [](std::uint8_t b) { return b == 0; })) << k;
        EXPECT_TRUE(std::all_of(st1[k].shp + 256, st1[k].shp + 260, [k](std::uint8_t b) { return b == k + 1; })) << k;
        EXPECT_EQ(st1[k].flag, 1);
        EXPECT_EQ(st1[k].w, 7);
    }
    EXPECT_EQ(animobjects[4].objcount, 3);
}

TEST_F(EditorState, GridLinesAreAnXorThatCrossingsSurvive) {
    open_editor();
    // Colour under every line pixel, the crossings and the pixel past the last crossing.
    for (int y = 60; y < 150; ++y)
        for (int x = 45; x < 135; ++x) set_px(x, y, static_cast<std::uint8_t>(x * 7 + y));
    const auto before = frame();
    DrawGrid();
    for (int i = 0; i <= 16; ++i)
        for (int jl = 0; jl <= 16; ++jl) {
            const int x = 50 + 5 * i, y = 64 + 5 * jl;
            // Crossings lie on two lines; the ends of the last line of each kind lie on one.
            const bool twice = i <= 15 && jl <= 15;
            const bool once = !twice && !(i == 16 && jl == 16);
            if (twice) {
                EXPECT_EQ(px(x, y), before[y * 320 + x]) << "crossing " << x << "," << y;
            }
            if (once) {
                EXPECT_EQ(px(x, y), before[y * 320 + x] ^ 24) << x << "," << y;
            }
            if (i < 16) {
                EXPECT_EQ(px(x + 1, y), before[y * 320 + x + 1] ^ 24);
            }
            if (jl < 16) {
                EXPECT_EQ(px(x, y + 1), before[(y + 1) * 320 + x] ^ 24);
            }
        }
    EXPECT_EQ(px(130, 144), before[144 * 320 + 130]);
    EXPECT_EQ(px(51, 65), before[65 * 320 + 51]) << "cells are not touched";
    DrawGrid();
    EXPECT_EQ(frame(), before);
}

TEST_F(EditorState, TheSwatchMarkBlinksWithTheNumberOfPasses) {
    open_editor();
    PutColor();
    const auto strip = frame();
    for (int passes = 1; passes <= 4; ++passes) {
        restore(initial_state);  // j back to 2
        open_editor();
        PutColor();
        mouse_at(2 * (5 * 10 + 2), 5 * 1 + 2, 1);  // swatch 10 of strip row 1: colour 74
        for (int n = 0; n < passes; ++n) Check_Color();
        EXPECT_EQ(j, 74);
        // The ring: lines 5..10, columns 50..55 (the swatch's right column and the one before it).
        for (int y = 5; y <= 10; ++y)
            for (int x = 50; x <= 55; ++x) {
                const bool ring = y == 5 || y == 10 || x == 50 || x == 55;
                const std::uint8_t was = strip[y * 320 + x];
                EXPECT_EQ(px(x, y), ring && passes % 2 == 1 ? was ^ 11 : was) << passes << ": " << x << "," << y;
            }
    }
}

TEST_F(EditorState, TheCursorInTheBottomRightCornerShowsOnlyWhatIsOnScreen) {
    open_editor();
    for (int i = 0; i < 64000; ++i) screen[i] = static_cast<std::uint8_t>(i % 251);
    const auto before = frame();
    mouse_at(639, 199);
    ASSERT_EQ(val, 62716);
    CutImage();
    BoxImage();
    // Box lines 0..4 land on lines 195..199; the columns past 319 go on at the left one line
    // lower, and box line 5 lies wholly outside the picture.
    for (int by = 0; by < 6; ++by)
        for (int bx = 0; bx < 6; ++bx) {
            const int offset = 62716 + 320 * by + bx;
            if (offset >= 64000) continue;
            const bool ring = by == 0 || by == 5 || bx == 0 || bx == 5;
            EXPECT_EQ(m().video().pixels()[offset], ring ? 11 : 0) << by << "," << bx;
        }
    std::set<int> box_offsets;
    for (int by = 0; by < 6; ++by)
        for (int bx = 0; bx < 6; ++bx) box_offsets.insert(62716 + 320 * by + bx);
    const auto after_box = frame();
    for (int i = 0; i < 64000; ++i)
        if (!box_offsets.contains(i)) {
            ASSERT_EQ(after_box[i], before[i]) << "offset " << i;
        }
    RestoreBack();
    EXPECT_EQ(frame(), before);
}

TEST_F(EditorState, LayoutClicksPlaceAndClearTilesAndReportTheCell) {
    open_editor();
    for (int i = 0; i < 256; ++i) objrec(1, 5).shp[i] = static_cast<std::uint8_t>(i);
    layout = 1;
    sval = 16;
    ga = 0, gb = 0, gc = 159, gd = 319;
    lox = 20, loy = 7;
    rw = 1, sp = 5;
    mouse_at(2 * (16 * 3 + 4), 16 * 4 + 4, 1);
    Check_Draw();
    EXPECT_EQ(layarr[23][11], 15);
    EXPECT_EQ(objrec(1, 5).flag, 1) << "placing an empty object marks it used";
    EXPECT_EQ(animobjects[1].objcount, 1);
    EXPECT_EQ(testing_support::graphics_text(frame(), 1, 23, 6), "3 4 10");
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) ASSERT_EQ(px(49 + k, 64 + i), 16 * i + k);

    button = 2;
    Check_Draw();
    EXPECT_EQ(layarr[23][11], -1);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) ASSERT_EQ(px(49 + k, 64 + i), 0);
    EXPECT_EQ(animobjects[1].objcount, 1);
}

// objcount and chkdrw after whole scripted runs of the editor.
TEST_F(EditorState, RowCountersFollowFirstChangesAndPgDn) {
    struct Case {
        const char* what;
        std::string script;
        int row0, row1;
        int chkdrw;
    };
    const std::string paint = editor.stroke("left", {{0, 0}, {0, 1}});
    const Case cases[] = {
        {"nothing painted", editor.key("PgDn"), 0, 0, 0},
        {"one stroke", paint, 1, 0, 1},
        {"two strokes on one object", paint + editor.stroke("left", {{3, 3}}), 1, 0, 1},
        {"a right-button stroke", editor.stroke("right", {{2, 2}}), 1, 0, 1},
        {"stroke, then PgDn", paint + editor.key("PgDn"), 2, 0, 0},
        {"PgDn from an empty object", paint + editor.next_object() + editor.next_row(), 1, 0, 1},
        {"then a stroke on row 1 and PgDn",
         paint + editor.next_object() + editor.next_row() + paint + editor.key("PgDn"), 1, 2, 0},
        {"PgDn counts once", paint + editor.next_row() + editor.previous_row() + editor.next_row(), 2, 0, 0},
    };
    for (const Case& c : cases) {
        restore(initial_state);
        ASSERT_EQ(run_editor(editor.start() + c.script + editor.quit()), 0) << c.what;
        EXPECT_EQ(animobjects[0].objcount, c.row0) << c.what;
        EXPECT_EQ(animobjects[1].objcount, c.row1) << c.what;
        EXPECT_EQ(chkdrw, c.chkdrw) << c.what;
    }
}

TEST_F(EditorState, AFirstStrokeMarksTheObjectButStoresNoPixels) {
    ASSERT_EQ(run_editor(editor.start() + editor.stroke("left", {{0, 0}, {4, 4}}) + editor.quit()), 0);
    EXPECT_EQ(st1[0].flag, 1);
    EXPECT_TRUE(std::all_of(st1[0].shp, st1[0].shp + 260, [](std::uint8_t b) { return b == 0; }))
        << "painting writes the working copy only";
    EXPECT_TRUE(std::all_of(undoarea, undoarea + 256, [](std::uint8_t b) { return b == 0; }))
        << "the snapshot is taken before the first cell changes";
}

// What the editor calls unsaved: an object or a map cell that differs from the last save or load,
// the working copy taken for the object being edited (as a move would store it), and never what
// the cursor box shows over it.
TEST_F(EditorState, UnsavedWorkIsWhatDiffersFromTheLastSaveOrLoad) {
    const auto copy_px = [](int r, int c) -> dos::FarByte { return screen[screen_map::working_copy + 320 * r + c]; };
    struct Case {
        const char* what;
        void (*change)();
        bool unsaved;
    };
    const Case cases[] = {
        {"nothing done", [] {}, false},
        {"a pixel of the working copy", [] { screen[screen_map::working_copy + 5] = 9; }, true},
        {"a pixel where the copy is no object's (a prompt over another screen)",
         [] {
             screen[screen_map::working_copy + 5] = 9;
             wcshown = 0;
         },
         false},
        {"the cursor box over the working copy",
         [] {
             val = static_cast<std::uint16_t>(screen_map::working_copy - 3 * 320 - 2);
             CutImage();
             BoxImage();
             boxup = 1;
         },
         false},
        {"a pixel under the cursor box",
         [] {
             val = static_cast<std::uint16_t>(screen_map::working_copy - 3 * 320 - 2);
             screen[screen_map::working_copy + 320 + 1] = 9;
             CutImage();
             BoxImage();
             boxup = 1;
         },
         true},
        {"another object's pixels", [] { st1[57].shp[200] = 3; }, true},
        {"an object marked used", [] { st1[3].flag = 1; }, true},
        {"a map cell", [] { layarr[99][99] = 12; }, true},
        {"a map cell set to what it was", [] { layarr[99][99] = 0; }, false},
    };
    for (const Case& c : cases) {
        restore(initial_state);
        boot();
        open_editor();
        wcshown = 1;
        c.change();
        EXPECT_EQ(unsaved(), c.unsaved) << c.what;
    }

    // A save keeps the bank as last stored: strokes on the working copy since then are not in it.
    restore(initial_state);
    boot();
    open_editor();
    wcshown = 1;
    copy_px(0, 0) = 7;
    st1[20].shp[0] = 4;
    const std::string base = "unsaved1";  // a name the prompt takes whole
    ASSERT_EQ(save_set(base), nullptr);
    EXPECT_TRUE(unsaved()) << "the working copy is still not in the save";
    nextshape(rw, sp);
    EXPECT_TRUE(unsaved()) << "stored since the save";
    ASSERT_EQ(save_set(base), nullptr);
    EXPECT_FALSE(unsaved()) << "saved";
    layarr[0][0] = 5;
    EXPECT_TRUE(unsaved());

    // A load: what it read is what is kept, whatever there was before.
    boot("type " + base + "\nkey Enter\n");
    open_editor();
    st1[1].flag = 1;
    ASSERT_TRUE(unsaved());
    fileread2();
    ASSERT_EQ(contents(m().terminal_err), "");
    placeshape(0, 0);
    wcshown = 1;
    EXPECT_FALSE(unsaved()) << "just loaded";
    EXPECT_EQ(st1[20].shp[0], 4) << "the set was loaded";
    copy_px(15, 15) = 1;
    EXPECT_TRUE(unsaved());
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) std::remove((base + ext).c_str());
}

// The list the tests restore from names every variable the editor's header declares.
TEST(ModuleState, ListsEveryVariableOfTheHeader) {
    const std::string header = testing_support::text_file(testing_support::source_dir() / "editor/pixane.h");
    std::set<std::string> declared;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("extern ", 0) != 0 || line.rfind("extern const ", 0) == 0) continue;
        const std::string declaration = line.substr(0, line.find_first_of(";["));  // no array bounds
        declared.insert(declaration.substr(declaration.find_last_of("* ") + 1));
    }
    std::set<std::string> listed;
    for (const module_variable& v : module_state()) EXPECT_TRUE(listed.insert(v.name).second) << v.name << " twice";
    EXPECT_EQ(listed, declared);
    EXPECT_TRUE(declared.contains("sp") && declared.contains("layarr")) << "the header was not read";
}
