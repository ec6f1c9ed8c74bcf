/*
 * Drives an emulated PC through DOS-style calls and checks what they leave in video memory, the
 * cursor, the palette, the terminal streams and the line input. The fixture's m() is the machine
 * the dos:: calls act on, so the steps of a test build on one another: set_mode comes before
 * drawing because a mode set clears the screen. The picture is then copied out by graphics() and
 * read back as pixels or characters. The palette table and renderer tests use no fixture.
 */
#include <fstream>
#include <sstream>

#include "support/machine_fixture.h"

#include "dos.h"
#include "pc/render.h"
#include "support/run.h"
#include "support/screen_text.h"

using testing_support::MachineTest;

namespace {

void set_mode(std::uint16_t mode) {
    dos::REGS r;
    // With the mode in the low byte, AH is 0, which selects the BIOS set-mode function: 0x13 is
    // 320 x 200 in 256 colours, 0x03 is 80 x 25 text.
    r.ax = mode;
    dos::int86(0x10, r, r);
}

// Returns a copy, so a test must call it again after more output, as the scrolling test does.
std::vector<std::uint8_t> graphics(const pc::Machine& m) {
    return {m.video().pixels().begin(), m.video().pixels().end()};
}

}  // namespace

class ConsoleTest : public MachineTest {};

TEST_F(ConsoleTest, ACharacterAtColumnAndRowFillsItsWholeCell) {
    set_mode(0x13);
    // 99 is neither of the colours a drawn cell may hold, so a background pixel left undrawn is
    // caught.
    for (int i = 0; i < 64000; ++i) m().video().write(i, 99);
    dos::gotoxy(30, 4);
    dos::printf("A");
    const auto g = graphics(m());
    // gotoxy counts from 1 and cells are 8 x 8, so column 30, row 4 covers x 232..239 and y
    // 24..31.
    const int x0 = 8 * 29, y0 = 8 * 3;
    int lit = 0;
    for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x) {
            const auto v = testing_support::pixel(g, x, y);
            EXPECT_TRUE(v == 0 || v == 7) << x << "," << y;
            lit += v == 7;
        }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(testing_support::pixel(g, x0 - 1, y0), 99);
    EXPECT_EQ(testing_support::pixel(g, x0 + 8, y0 + 7), 99);
    EXPECT_EQ(testing_support::graphics_text(g, 30, 4, 1), "A");
}

TEST_F(ConsoleTest, TeletypeRulesOnTheGraphicsScreen) {
    set_mode(0x13);
    dos::gotoxy(38, 2);
    dos::printf("abcd");  // wraps after column 40
    // a, b and c take columns 38 to 40; d goes to column 1 of row 3 and leaves the cursor at 2.
    EXPECT_EQ(m().video().cursor_column(), 2);
    EXPECT_EQ(m().video().cursor_row(), 3);
    dos::printf("\nxy\bz");  // a text stream's line end is CR LF; BS goes back without erasing
    auto g = graphics(m());
    EXPECT_EQ(testing_support::graphics_text(g, 38, 2, 3), "abc");
    EXPECT_EQ(testing_support::graphics_text(g, 1, 3, 1), "d");
    EXPECT_EQ(testing_support::graphics_text(g, 1, 4, 2), "xz");
    dos::gotoxy(1, 25);
    dos::printf("bottom\n");  // scrolls the whole picture up by one text row
    g = graphics(m());
    EXPECT_EQ(testing_support::graphics_text(g, 1, 24, 6), "bottom");
    EXPECT_EQ(testing_support::graphics_text(g, 1, 3, 2), "xz");
    EXPECT_EQ(testing_support::graphics_text(g, 1, 25, 3), "   ");
}

TEST_F(ConsoleTest, ModeSetsClearAndHomeTheCursor) {
    set_mode(0x13);
    m().video().write(500, 3);
    dos::gotoxy(5, 5);
    set_mode(0x13);
    EXPECT_EQ(m().video().read(500), 0);
    EXPECT_EQ(m().video().cursor_column(), 1);
    set_mode(0x03);
    EXPECT_EQ(m().video().text()[0], ' ');
    EXPECT_EQ(m().video().text()[1], 7);
}

TEST_F(ConsoleTest, WritesPastThePictureLandNowhere) {
    set_mode(0x13);
    const dos::FarPtr screen = dos::MK_FP(0xA000, 0);
    screen[63999] = 5;
    screen[64000] = 6;
    screen[65535] = 6;
    screen[70000] = 6;
    EXPECT_EQ(screen[63999], 5);
    // Writes from 64000 on are dropped, not wrapped: the 6 meant for 64000 must not turn up at 0
    // either.
    EXPECT_EQ(screen[64000], 0);
    EXPECT_EQ(screen[0], 0);
}

TEST_F(ConsoleTest, DefaultPaletteIsShownInEightBits) {
    set_mode(0x13);
    const auto& p = m().video().palette();
    EXPECT_EQ(p[0], (pixels::Rgb{0, 0, 0}));
    // DAC levels run 0..63 and are scaled to 0..255: 42 x 255 / 63 = 170, and 28 gives 113.3, cut
    // to 113.
    EXPECT_EQ(p[1], (pixels::Rgb{0, 0, 170}));   // 42 of 63
    EXPECT_EQ(p[11], (pixels::Rgb{85, 255, 255}));
    EXPECT_EQ(p[24], (pixels::Rgb{113, 113, 113}));  // grey ramp: 28 of 63
}

// Every entry against the table of the BIOS palette the tests carry.
TEST(Palette, AgreesWithTheTableOfTheBios) {
    std::istringstream in(testing_support::text_file(testing_support::data_file("vga-palette.txt")));
    std::vector<bool> seen(256);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int i = -1, r = -1, g = -1, b = -1;
        s >> i >> r >> g >> b;
        // The range tests come before seen[i], which keeps a bad index out of the vector; a
        // repeated index fails here too.
        ASSERT_TRUE(i >= 0 && i < 256 && !seen[i]) << line;
        seen[i] = true;
        const auto& e = pc::default_palette_dac()[i];
        EXPECT_EQ(std::make_tuple(int(e.r), int(e.g), int(e.b)), std::make_tuple(r, g, b)) << i;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST_F(ConsoleTest, StandardOutputReachesTheTerminalOnlyInTextMode) {
    dos::printf("before\n");
    set_mode(0x13);
    dos::printf("during\n");
    dos::eprintf("complaint\n");
    set_mode(0x03);
    dos::printf("after\n");
    EXPECT_EQ(contents(m().terminal_out), "before\nafter\n");
    EXPECT_EQ(contents(m().terminal_err), "complaint\n");
}

TEST_F(ConsoleTest, LineInputEchoesHandlesBackspaceAndKeepsTheRestPending) {
    boot("type abcX\nkey Backspace\ntype defghijk lm\nkey Enter\n");
    set_mode(0x13);
    dos::gotoxy(1, 22);
    dos::printf("Name: ");
    char word[16];
    // The limit of 8 does not count the terminating NUL, so the buffer needs at least 9 bytes.
    ASSERT_TRUE(dos::scan_word(word, 8));
    EXPECT_STREQ(word, "abcdefgh");
    EXPECT_EQ(testing_support::graphics_text(graphics(m()), 7, 22, 15), "abcdefghijk lm ");
    EXPECT_EQ(m().video().cursor_row(), 23) << "Enter moves to the next line";
    ASSERT_TRUE(dos::scan_word(word, 8));
    EXPECT_STREQ(word, "ijk") << "the rest of a long word stays pending";
    dos::discard_input();
    EXPECT_EQ(m().keyboard().size(), 0);
}

TEST_F(ConsoleTest, EscAtTheLineInputAbandonsIt) {
    boot("type ab\nkey Esc\n");
    char word[16] = "unchanged";
    EXPECT_FALSE(dos::scan_word(word, 8));
}

TEST_F(ConsoleTest, FarHeapRefusesWhatDoesNotFit) {
    pc::FarHeap heap(400);
    void* a = heap.allocate(350);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.allocate(100), nullptr);
    heap.release(a);
    // Asks for the whole capacity, so it succeeds only if release gave all 350 bytes back.
    EXPECT_NE(heap.allocate(400), nullptr);
}

TEST(Render, TextModeUsesTheAttributeColours) {
    std::array<std::uint8_t, pc::frame_bytes> pixels{};
    std::array<std::uint8_t, pc::text_bytes> text{};
    // Not filled in, so the red checked below has to come from the attribute.
    std::array<pixels::Rgb, 256> palette{};
    for (int i = 0; i < pc::text_bytes; i += 2) {
        text[i] = 0xDB;  // full block
        text[i + 1] = 4;
    }
    pixels::Image image;
    pc::render({pc::VideoMode::text80x25, pixels, text, palette, 1}, image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(image.pixels[0], 0xAA0000u);
}
