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

constexpr int record_bytes = 272;
constexpr int flag_at = 8;
constexpr int shp_at = 12;

int flag_of(const Bank& b, int number) { return b.inf.at(record_bytes * number + flag_at); }

// Row 3 with used objects at 0, 2, 5 and 9 and pixels but no data elsewhere; row 4 used only
// at 1; row 5 used at 1 and 2; row 7 without data. The header words and the last bytes of shp
// carry values that must pass through.
Bank clip_bank() {
    Bank b;
    b.use(0);
    for (int i = 0; i < 10; ++i) b.use(30 + i, (i == 0 || i == 2 || i == 5 || i == 9) ? 1 : 0);
    b.use(41);
    b.use(51);
    b.use(52);
    for (int i = 0; i < 10; ++i) b.use(70 + i, 0);
    for (int n = 0; n < 100; ++n) {
        b.set_word(n, 0, 0x100 + n);  // w
        b.set_word(n, 10, n);         // rowflag
        for (int k = 256; k < 260; ++k) b.set_shp_byte(n, k, static_cast<std::uint8_t>(0xA0 + k - 256));
    }
    b.set_objcount(3, 4);
    b.set_objcount(4, 1);
    b.set_objcount(5, 2);
    b.set_objcount(7, 3);
    return b;
}

// The bank after row `from` has been pasted into row `to`.
Bank pasted(Bank b, int from, int to) {
    bool any = false;
    for (int i = 0; i < 10; ++i) {
        const int src = 10 * from + i, dst = 10 * to + i;
        if (flag_of(b, src) != 1) continue;
        std::copy_n(b.inf.begin() + record_bytes * src + shp_at, 256, b.inf.begin() + record_bytes * dst + shp_at);
        b.inf.at(record_bytes * dst + flag_at) = 1;
        b.inf.at(record_bytes * dst + flag_at + 1) = 0;
        any = true;
    }
    if (any) b.set_objcount(to, 9);
    return b;
}

int objcount_of(const Bank& b, int row) { return b.dat.at(66 * row + 22) | (b.dat.at(66 * row + 23) << 8); }

void expect_bank(const Saved& s, const Bank& want) {
    ASSERT_EQ(s.inf.size(), want.inf.size());
    for (int n = 0; n < 100; ++n) {
        const std::vector<std::uint8_t> record(want.inf.begin() + record_bytes * n,
                                               want.inf.begin() + record_bytes * (n + 1));
        EXPECT_EQ(s.record(n), record) << "object " << n;
    }
    for (int r = 0; r < 10; ++r) EXPECT_EQ(s.objcount(r), objcount_of(want, r)) << "row " << r;
}

std::string copy_paste(int from, int to) {
    return key("F5") + key(std::to_string(from)) + key("F5") + key(std::to_string(to));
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
        auto run = run_loaded(bank, key("F5") + dump("src.bin") + key(std::to_string(c.from)) + key("F5") +
                                        dump("dst.bin") + key(std::to_string(c.to)) + save("S"));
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
    const Case cases[] = {
        {key("F5") + key("x"), "Source :Object out of Row Range"},
        {key("F5") + key("/"), "Source :Object out of Row Range"},
        {key("F5") + key(":"), "Source :Object out of Row Range"},
        {key("F5") + key("F1"), "Source :Object out of Row Range"},
        {key("F5") + key("3") + key("F5") + key("x"), "Object destination out of Range"},
        {key("F5") + key("3") + key("F5") + key(":"), "Object destination out of Range"},
        {key("F5") + key("3") + key("F5") + key("Up"), "Object destination out of Range"},
    };
    const Bank bank = clip_bank();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Whichever half failed, the next F5 copies: row 5 goes into row 6.
        auto run = run_loaded(bank, c.keys + dump("msg.bin") + copy_paste(5, 6) + save("S"));
        const auto msg = run.file("msg.bin");
        ASSERT_EQ(msg.size(), 64000u) << "still on the editor screen";
        EXPECT_EQ(graphics_text(msg, 1, 24, 31), c.message);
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
        auto run = run_loaded(bank, paint_cell(0, 0) + copy_paste(c.from, c.to) + dump("after.bin"));
        const auto after = run.file("after.bin");
        auto want = picture(c.shown);
        if (c.stroke) want[0] = 2;
        EXPECT_EQ(block(after, 270, 113), want) << "the working copy";
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(after, 51 + x, 65 + y), want[0]) << "the zoomed grid's cell (0, 0)";
    }
}
