/*
 * Runs the text-mode screens and the mode switches on a simulated machine and checks what they
 * leave in its text memory. A test calls the routine, takes a copy of the text cells and reads
 * characters and attributes out of it by column and row, both counted from 1. Where a routine
 * waits for a key, the input is a script given to boot beforehand.
 */
#include "support/machine_fixture.h"

#include "dos.h"
#include "support/screen_text.h"
#include "text/text.h"

// This test binary stands in for a program of the toolset.
const char text_closing_line[] = "Created using Pixane\n";

using testing_support::MachineTest;
using testing_support::text_mode_attribute;
using testing_support::text_mode_text;

namespace {
// Copies the cells, so that what is written to the screen afterwards cannot change what a test is
// reading.
std::vector<std::uint8_t> text_cells(const pc::Machine& m) {
    return {m.video().text().begin(), m.video().text().end()};
}
}  // namespace

class TextModuleTest : public MachineTest {};

TEST_F(TextModuleTest, BannerTitleInRedThenGrey) {
    ptext();
    const auto t = text_cells(m());
    EXPECT_EQ(text_mode_text(t, 1, 2, 10), "Pixane 97 ");
    EXPECT_EQ(text_mode_attribute(t, 1, 2), 4);
    EXPECT_EQ(m().video().cursor_row(), 9) << "six blank lines follow the title";
    // The low four bits of a text attribute are the foreground colour, and 7 is light grey.
    EXPECT_EQ(m().text_attribute & 0x0F, 7);
}

TEST_F(TextModuleTest, HelpScreenShowsItsLinesAndTakesAFunctionKeyWhole) {
    // A function key reads as two codes, a zero and then its scan code. Were the second left in
    // the queue, getch below would return it instead of x.
    boot("key F5\nkey x\n");
    helpscreen();
    const auto t = text_cells(m());
    EXPECT_EQ(text_mode_text(t, 1, 1, 11), "Help Screen");
    EXPECT_EQ(text_mode_attribute(t, 1, 1), 4);
    EXPECT_EQ(text_mode_text(t, 1, 2, 5), "Keys ");
    EXPECT_EQ(text_mode_attribute(t, 1, 2), 11);
    EXPECT_EQ(text_mode_text(t, 1, 3, 24), "   C       - Copy Object");
    // The tabs of the F8 line go out as characters, as cprintf writes them.
    EXPECT_EQ(text_mode_text(t, 1, 20, 29), "   F8      - Layout Screen \t\t");
    EXPECT_EQ(text_mode_text(t, 1, 23, 44), "ArrowKeys  - Move Object UP/DOWN/LEFT/RIGHT ");
    EXPECT_EQ(text_mode_text(t, 1, 25, 26), "   Press Any Key for Draw ");
    EXPECT_EQ(dos::getch(), 'x') << "F5's second code was taken with it";
}

TEST_F(TextModuleTest, ModeSwitchesPrintTheirLinesToTheTerminal) {
    Init_Mode();
    EXPECT_EQ(m().video().mode(), pc::VideoMode::graphics320x200);
    Close_Mode();
    EXPECT_EQ(m().video().mode(), pc::VideoMode::text80x25);
    EXPECT_EQ(contents(m().terminal_out),
              "Initialize 320 x 200 256 Colours\nGraphics Screen Closed Thank You\nCreated using Pixane\n");
    // Row 1 holds the closing message: the Initialize line went to the terminal but is not on the
    // text screen.
    const auto t = text_cells(m());
    EXPECT_EQ(text_mode_text(t, 1, 1, 32), "Graphics Screen Closed Thank You");
    EXPECT_EQ(text_mode_text(t, 1, 2, 20), "Created using Pixane");
}
