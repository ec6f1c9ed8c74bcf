// The row clipboard (F5): copy a row, paste it into another, through the editor's key table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"
#include "support/screen_text.h"

using namespace layout_tests;
using testing_support::graphics_text;
using testing_support::pixel;

namespace {

// Row 3 with used objects at 0, 2, 5 and 9 and pixels but no data elsewhere; row 4 used only
// at 1; row 5 used at 1 and 2; row 7 without data. The header words and the last bytes of shp
// carry values that must pass through.
Bank clip_bank() {
    // Unused objects get pixels too, so a paste that ignored the flags would change the
    // destination row visibly.
    Bank b;
    b.use(0);
    for (int i = 0; i < 10; ++i) b.use(30 + i, (i == 0 || i == 2 || i == 5 || i == 9) ? 1 : 0);
    b.use(41);
    b.use(51);
    b.use(52);
    for (int i = 0; i < 10; ++i) b.use(70 + i, 0);
    // Each object has its own header values, for example w 0x11E and rowflag 30 in object 30. A
    // paste that copied whole records would bring the source's values along and fail the
    // comparison.
    for (int n = 0; n < 100; ++n) {
        b.records[n].w = static_cast<std::int16_t>(0x100 + n);
        b.records[n].rowflag = static_cast<std::int16_t>(n);
        b.records[n].spare = {0xA0, 0xA1, 0xA2, 0xA3};
    }
    b.rows[3].objcount = 4;
    b.rows[4].objcount = 1;
    b.rows[5].objcount = 2;
    b.rows[7].objcount = 3;
    return b;
}

// The bank after row `from` has been pasted into row `to`.
Bank pasted(Bank b, int from, int to) {
    bool any = false;
    for (int i = 0; i < 10; ++i) {
        const int src = 10 * from + i, dst = 10 * to + i;
        // An unused source position leaves the destination object as it was. Row 3 into row 5
        // replaces 50, 52, 55 and 59, while 51 keeps its own pixels.
        if (b.records[src].flag != 1) continue;
        b.records[dst].pixels = b.records[src].pixels;
        b.records[dst].flag = 1;
        any = true;
    }
    // One copied object is enough to set the counter to 9, whatever the number copied. Row 3 into
    // itself changes only this, from 4 to 9.
    if (any) b.rows[to].objcount = 9;
    return b;
}

void expect_bank(const Saved& s, const Bank& want) {
    // The size is checked before the bytes are decoded. A failure returns from this helper only,
    // and the calling test goes on.
    ASSERT_EQ(s.inf.size(), bankfile::inf_bytes);
    const bankfile::Bank got = s.bank();
    for (int n = 0; n < 100; ++n) EXPECT_TRUE(got.records[n] == want.records[n]) << "object " << n;
    for (int r = 0; r < 10; ++r) EXPECT_EQ(got.rows[r].objcount, want.rows[r].objcount) << "row " << r;
}

// Each F5 runs one half and waits for its row digit: the first takes the source, the second the
// destination.
std::string copy_paste(int from, int to) {
    return editor.key("F5") + editor.key(std::to_string(from)) + editor.key("F5") + editor.key(std::to_string(to));
}

}  // namespace

TEST(RowClipboard, PastesTheUsedObjectsOfOneRowIntoAnother) {
    struct Case {
        const char* what;
        int from, to;
    };
    const Case cases[] = {
        {"F5, 3, F5, 5", 3, 5},
        {"a row without data changes nothing, not even the counter", 7, 5},
        {"a row into itself", 3, 3},
        {"into row 9 from row 0", 0, 9},
    };
    const Bank bank = clip_bank();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_loaded(bank, editor.key("F5") + "dump src.bin\n" + editor.key(std::to_string(c.from)) +
                                        editor.key("F5") + "dump dst.bin\n" + editor.key(std::to_string(c.to)) +
                                        editor.save_as("S"));
        EXPECT_EQ(graphics_text(run.file("src.bin"), 1, 24, 8), "Source :");
        EXPECT_EQ(graphics_text(run.file("dst.bin"), 1, 24, 8), "Destin :");
        expect_bank(saved(run, "S"), pasted(bank, c.from, c.to));
    }
}

TEST(RowClipboard, AnAnswerOutsideTheRowsEndsTheHalfWithItsMessage) {
    struct Case {
        std::string keys;
        const char* message;
    };
    // The characters / and : are the ASCII neighbours of 0 and 9, so they test both edges of the
    // digit range. F1 and Up are keys that type no character.
    const Case cases[] = {
        {editor.key("F5") + editor.key("x"), "Source :Object out of Row Range"},
        {editor.key("F5") + editor.key("/"), "Source :Object out of Row Range"},
        {editor.key("F5") + editor.key(":"), "Source :Object out of Row Range"},
        {editor.key("F5") + editor.key("F1"), "Source :Object out of Row Range"},
        {editor.key("F5") + editor.key("3") + editor.key("F5") + editor.key("x"), "Object destination out of Range"},
        {editor.key("F5") + editor.key("3") + editor.key("F5") + editor.key(":"), "Object destination out of Range"},
        {editor.key("F5") + editor.key("3") + editor.key("F5") + editor.key("Up"), "Object destination out of Range"},
    };
    const Bank bank = clip_bank();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Whichever half failed, the next F5 copies: row 5 goes into row 6.
        auto run = run_loaded(bank, c.keys + "dump msg.bin\n" + copy_paste(5, 6) + editor.save_as("S"));
        const auto msg = run.file("msg.bin");
        ASSERT_EQ(msg.size(), 64000u) << "still on the editor screen";
        EXPECT_EQ(graphics_text(msg, 1, 24, 31), c.message);
        // If F5 still asked for a destination after a bad one, the 5 typed next would paste row 3
        // into row 5. The expected bank has only 51 and 52 copied to 61 and 62, and row 6 counting
        // 9.
        expect_bank(saved(run, "S"), pasted(bank, 5, 6));
    }
}

TEST(RowClipboard, APasteIntoTheCurrentRowReloadsTheWorkingCopy) {
    struct Case {
        const char* what;
        int from, to;
        int shown;       // the object the working copy shows afterwards
        bool stroke;     // the painted pixel still there
    };
    // The reload depends on the destination being the current row, not on an object arriving: rows
    // 4 and 7 give position 0 nothing, yet the unsaved stroke is lost.
    const Case cases[] = {
        {"the current position receives an object", 3, 0, 30, false},
        {"the current position receives nothing", 4, 0, 0, false},
        {"a row without data", 7, 0, 0, false},
        {"another row leaves the stroke", 3, 5, 0, true},
    };
    const Bank bank = clip_bank();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The editor's colour is 2; pixel (0, 0) of object 0 is 1.
        auto run = run_loaded(bank, editor.paint_cell(0, 0) + copy_paste(c.from, c.to) + "dump after.bin\n");
        const auto after = run.file("after.bin");
        auto want = picture(c.shown);
        if (c.stroke) want[0] = 2;
        EXPECT_EQ(block(after, screen::copy_x, screen::copy_y), want) << "the working copy";
        // The cell's 4 x 4 pixels must agree with the working copy's first pixel. After row 3 into
        // row 0 that is object 30's, 1 + 480 % 254 = 227.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(after, 51 + x, 65 + y), want[0]) << "the zoomed grid's cell (0, 0)";
    }
}
