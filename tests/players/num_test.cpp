// num: the count from 0 to 2790 with numb.std's digits and a click at every step.
#include <gtest/gtest.h>

#include <sstream>

#include "player_files.h"
#include "support/run.h"
#include "support/screen_text.h"

namespace players_testing {
namespace {

using testing_support::fresh_dir;
using testing_support::graphics_text;
using testing_support::run_script;

// A block is 16 pixels wide and the places are 17 apart, so one column stays free after each of
// the first four.
constexpr int place_x[] = {0, 17, 34, 51, 68};  // ten-thousands to ones
// The first Space answers the start prompt and the last one the exit prompt. The wait must outlast
// the count: 280 steps of 20 ms tone and about 20 ms silence take some 11200 ms.
const std::string whole_count = "key Space\nwait 12000\ndump end.bin\nkey Space\n";

TEST(Num, ClicksAtEachOfThe280Steps) {
    const auto dir = fresh_dir();
    write_file(dir / "numb.std", std_file(10));
    // The log is asked for before the Space that starts the count, so that the first click is in
    // it too.
    const auto r = run_script("num", "host speakerlog speaker.txt\n" + whole_count, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream log(r.text("speaker.txt"));
    struct Change {
        double ms;
        unsigned hz;
    };
    std::vector<Change> changes;
    for (Change c; log >> c.ms >> c.hz;) changes.push_back(c);
    // Two changes a step, tone on and tone off; 0 to 2790 in tens makes 280 steps. The even size
    // also keeps changes[i + 1] in range below.
    ASSERT_EQ(changes.size(), 2u * 280);
    for (std::size_t i = 0; i < changes.size(); i += 2) {
        SCOPED_TRACE(i / 2);
        EXPECT_EQ(changes[i].hz, 400u);
        EXPECT_EQ(changes[i + 1].hz, 0u);
        EXPECT_DOUBLE_EQ(changes[i + 1].ms - changes[i].ms, 20.0);              // the tone
        // The last tone has no later one to measure its silence against.
        if (i + 2 < changes.size()) {
            EXPECT_GE(changes[i + 2].ms - changes[i + 1].ms, 20.0);  // the silence
        }
    }
}

TEST(Num, TheLastPictureShows02790WithTheTextsAroundIt) {
    const auto dir = fresh_dir();
    write_file(dir / "numb.std", std_file(100));  // only the first ten blocks are read
    const auto r = run_script("num", whole_count, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Bytes end = r.file("end.bin");
    const int digits[] = {0, 2, 7, 9, 0};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(block(end, place_x[p], 0), object(digits[p])) << "place " << p;
    for (int gap : {16, 33, 50, 67})
        for (int y = 0; y < 16; ++y) EXPECT_EQ(end[320 * y + gap], 0) << gap << "," << y;
    // The arguments after the picture are column, row and length, so the 25 takes in the blank
    // after "Start".
    EXPECT_EQ(graphics_text(end, 1, 10, 25), "Press space bar to Start ");
    EXPECT_EQ(graphics_text(end, 1, 11, 17), " Count Until 2790");
    EXPECT_EQ(graphics_text(end, 1, 13, 23), "press space bar to exit");
}

TEST(Num, AFileOf256BytesGivesSolidBoxesOfColour255ForEveryDigitButZero) {
    const auto dir = fresh_dir();
    // One block holds object 0 alone, so the digits 2, 7 and 9 of the last picture have no data in
    // the file.
    write_file(dir / "numb.std", std_file(1));
    const auto r = run_script("num", whole_count, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes end = r.file("end.bin");
    const Bytes solid(256, 255);
    const Bytes expected[] = {object(0), solid, solid, solid, object(0)};  // 0 2 7 9 0
    for (int p = 0; p < 5; ++p) EXPECT_EQ(block(end, place_x[p], 0), expected[p]) << "place " << p;
}

// The count does not look at the keyboard; a key pressed meanwhile answers the second prompt.
TEST(Num, AKeyPressedDuringTheCountLetsTheSecondPromptPass) {
    struct Case {
        const char* script;
        int status;  // 3: the run ran out with the prompt still waiting
    };
    // In the first script x arrives about 3000 ms into the count and waits in the buffer for the
    // second prompt. In the second the only Space is spent on the first prompt.
    const Case cases[] = {
        {"key Space\nwait 3000\nkey x\nwait 12000\n", 0},
        {"key Space\nwait 15000\n", 3},
        {"key F5\nwait 15000\n", 0},  // a key of two codes leaves its second one waiting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto dir = fresh_dir();
        write_file(dir / "numb.std", std_file(10));
        EXPECT_EQ(run_script("num", c.script, dir).status, c.status);
    }
}

TEST(Num, WithoutItsFileTheMessageStaysWhereTheCountDoesNotPaint) {
    const auto r = run_script("num", whole_count);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Cannot open input file.\n");
    const Bytes end = r.file("end.bin");
    // The five places end at pixel 84, inside the eleventh 8-pixel text cell, so "Cannot open" is
    // painted over and the message survives from its twelfth character, the blank.
    EXPECT_EQ(graphics_text(end, 12, 1, 12), " input file.");
    // With no file at all the digits are black, not the colour 255 that a short file gives.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(block(end, place_x[p], 0), Bytes(256, 0)) << "place " << p;
}

}  // namespace
}  // namespace players_testing
