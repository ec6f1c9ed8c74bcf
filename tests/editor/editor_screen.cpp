/*
 * Builds the 320 x 200 screens the tests expect, one byte per pixel, and compares dumps with them.
 * Drawing goes through at(), which throws once an index leaves the buffer, and later drawing
 * covers earlier, except that grid_lines() XORs. Tests start from editor(), add their own marks,
 * and print what differences() returns.
 */
#include "editor_screen.h"

#include <sstream>

#include "pc/video.h"

namespace editor_testing {

namespace screen = testing_support::editor_screen;
using screen_map::cell_pitch;

void Picture::strip() {
    // c is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int c = 1; c <= 255; ++c) {
        const int x0 = screen::swatch_x(c), y0 = screen::swatch_y(c);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) at(x0 + x, y0 + y) = static_cast<std::uint8_t>(c);
    }
}

// The inside is written as 0, not left alone, so the box blanks what it covers and must be drawn
// after strip().
void Picture::box(int x0, int y0) {
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) at(x0 + x, y0 + y) = (y == 0 || y == 5 || x == 0 || x == 5) ? 11 : 0;
}

void Picture::grid_lines() {
    constexpr int x0 = screen_map::grid_lines_column, y0 = screen_map::grid_lines_line, span = screen_map::grid_span;
    // Where two lines cross, the pixel is XORed twice and returns to what it was (0 ^ 24 ^ 24 =
    // 0); likewise a second call would undo the first.
    for (int j = 0; j <= 16; ++j)
        for (int x = x0; x < x0 + span; ++x) at(x, y0 + cell_pitch * j) ^= 24;
    for (int i = 0; i <= 16; ++i)
        for (int y = y0; y < y0 + span; ++y) at(x0 + cell_pitch * i, y) ^= 24;
}

void Picture::cell(int r, int c, std::uint8_t colour) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) at(screen::cell_x(c) + x, screen::cell_y(r) + y) = colour;
}

void Picture::copy_pixel(int r, int c, std::uint8_t colour) { at(screen::copy_x + c, screen::copy_y + r) = colour; }

void Picture::text(int column, int row, std::string_view s) {
    const auto& font = pc::font8x8();
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Columns and rows count from 1: column 30, row 4 starts at pixel (232, 24).
        const int x0 = 8 * (column - 1 + static_cast<int>(i)), y0 = 8 * (row - 1);
        const int ch = static_cast<unsigned char>(s[i]);
        for (int line = 0; line < 8; ++line)
            for (int x = 0; x < 8; ++x) at(x0 + x, y0 + line) = (font[ch * 8 + line] & (0x80 >> x)) ? 7 : 0;
    }
}

void Picture::status(int sp, int rw, int flag) {
    text(30, 4, "Sp:" + std::to_string(sp));
    text(30, 5, "Rw:" + std::to_string(rw));
    text(30, 6, "fg:" + std::to_string(flag));
}

Picture Picture::editor(bool start_box, int sp, int rw, int flag) {
    Picture p;
    p.strip();
    p.grid_lines();
    if (start_box) p.box(0, 0);
    p.text(1, 5, "Version 1.0   F1 - Help ");
    p.status(sp, rw, flag);
    return p;
}

std::string differences(const std::vector<std::uint8_t>& dump, const Picture& want, int cursor_x, int cursor_y) {
    if (dump.size() != want.px.size()) return "the dump has " + std::to_string(dump.size()) + " bytes";
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (cursor_x >= 0 && x >= cursor_x && x < cursor_x + 6 && y >= cursor_y && y < cursor_y + 6) continue;
            const std::size_t i = static_cast<std::size_t>(y) * 320 + x;
            if (dump[i] == want.px[i]) continue;
            // Counting goes on past the eighth difference, so the total given at the end is
            // complete.
            if (++count <= 8)
                out << "(" << x << "," << y << ") is " << int{dump[i]} << ", want " << int{want.px[i]} << "; ";
        }
    if (count > 8) out << "... " << count << " pixels in all";
    return out.str();
}

// The wait grows with the text: seven characters get 80 + 40 * 7 = 360 ms.
Script typed(const std::string& text) { return Script().type(text).wait(80 + 40 * static_cast<int>(text.size())); }

Script over_swatch(int acxm, int acym) {
    return editor.over(screen_map::strip_column + cell_pitch * acxm, screen_map::strip_line + cell_pitch * acym);
}

}  // namespace editor_testing
