/*
 * Turns screen positions into offsets in a dump and reads what is there. Text mode stores its
 * characters as bytes, while graphics text has to be recognised by matching pixels against the
 * console font.
 */
#include "support/screen_text.h"

#include "pc/video.h"

namespace testing_support {

std::string graphics_text(const std::vector<std::uint8_t>& dump, int column, int row, int length) {
    std::string out;
    // 320 x 200 pixels of one byte each; a dump of another size gives an empty string.
    if (dump.size() != 64000) return out;
    const auto& font = pc::font8x8();
    for (int i = 0; i < length; ++i) {
        const int x0 = 8 * (column - 1 + i), y0 = 8 * (row - 1);
        char found = '\1';
        // The first glyph that matches wins, and glyph 0 is returned as a space.
        for (int ch = 0; ch < 256 && found == '\1'; ++ch) {
            bool same = true;
            for (int line = 0; line < 8 && same; ++line)
                for (int x = 0; x < 8 && same; ++x) {
                    const std::uint8_t want = (font[ch * 8 + line] & (0x80 >> x)) ? 7 : 0;
                    same = dump[(y0 + line) * 320 + x0 + x] == want;
                }
            if (same) found = static_cast<char>(ch == 0 ? ' ' : ch);
        }
        out += found;
    }
    return out;
}

std::string text_mode_text(const std::vector<std::uint8_t>& dump, int column, int row, int length) {
    std::string out;
    // Two bytes a cell, 80 cells a row: column 3 of row 2 is at 2 * (80 + 2) = 164, its attribute
    // at 165.
    for (int i = 0; i < length; ++i) out += static_cast<char>(dump.at(2 * ((row - 1) * 80 + column - 1 + i)));
    return out;
}

std::uint8_t text_mode_attribute(const std::vector<std::uint8_t>& dump, int column, int row) {
    return dump.at(2 * ((row - 1) * 80 + column - 1) + 1);
}

std::vector<std::uint8_t> block(const std::vector<std::uint8_t>& dump, int x, int y) {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) b.push_back(dump.at(320 * (y + i) + x + k));
    return b;
}

}  // namespace testing_support
