/*
 * Holds the picture, the text cells, the palette and one cursor shared by both modes. Both
 * character outputs go through put_char, which obeys control characters, draws or stores the rest,
 * and advances the cursor, scrolling at the bottom. The generation counter rises when the contents
 * may have changed; moving the cursor alone leaves it as it is.
 */
#include "pc/video.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::uint8_t graphics_text_colour = 7;
constexpr std::uint8_t blank_attribute = 7;
}  // namespace

Video::Video() { set_mode(VideoMode::text80x25); }

// Resets both buffers whichever mode is chosen, so neither keeps old contents for a later switch.
void Video::set_mode(VideoMode mode) {
    mode_ = mode;
    pixels_.fill(0);
    for (int i = 0; i < text_columns * text_rows; ++i) {
        text_[2 * i] = ' ';
        text_[2 * i + 1] = blank_attribute;
    }
    const auto& dac = default_palette_dac();
    for (int i = 0; i < 256; ++i)
        palette_[i] = {dac_to_8bit(dac[i].r), dac_to_8bit(dac[i].g), dac_to_8bit(dac[i].b)};
    col_ = row_ = 0;
    ++generation_;
}

void Video::gotoxy(int column, int row) {
    if (column < 1 || column > columns() || row < 1 || row > text_rows) return;
    col_ = column - 1;
    row_ = row - 1;
}

void Video::clear_screen(std::uint8_t attribute) {
    if (mode_ == VideoMode::graphics320x200) {
        pixels_.fill(0);
    } else {
        for (int i = 0; i < text_columns * text_rows; ++i) {
            text_[2 * i] = ' ';
            text_[2 * i + 1] = attribute;
        }
    }
    col_ = row_ = 0;
    ++generation_;
}

void Video::teletype(char c) { put_char(static_cast<std::uint8_t>(c), 0, true); }

void Video::put_with_attribute(char c, std::uint8_t attribute) {
    put_char(static_cast<std::uint8_t>(c), attribute, false);
}

void Video::put_char(std::uint8_t c, std::uint8_t attribute, bool keep_attribute) {
    switch (c) {
        case '\r': col_ = 0; return;
        case '\n': new_line(); return;
        // Backspace erases nothing and stops at the left edge; it never climbs to the row above.
        case '\b': if (col_ > 0) --col_; return;
        case '\a': return;
        default: break;
    }
    if (mode_ == VideoMode::graphics320x200) {
        draw_glyph(col_, row_, c);
    } else {
        const int cell = 2 * (row_ * text_columns + col_);
        text_[cell] = c;
        if (!keep_attribute) text_[cell + 1] = attribute;
        ++generation_;
    }
    // The wrap comes at once, not with the next character: filling the last cell of the bottom row
    // scrolls the screen.
    if (++col_ >= columns()) {
        col_ = 0;
        new_line();
    }
}

void Video::draw_glyph(int column, int row, std::uint8_t c) {
    const auto& font = font8x8();
    // Row 2, column 3 starts at 2 * 8 * 320 + 3 * 8 = 5144.
    const int base = row * 8 * graphics_width + column * 8;
    for (int line = 0; line < 8; ++line) {
        const std::uint8_t bits = font[c * 8 + line];
        for (int x = 0; x < 8; ++x)
            pixels_[base + line * graphics_width + x] = (bits & (0x80 >> x)) ? graphics_text_colour : 0;
    }
    ++generation_;
}

void Video::new_line() {
    if (row_ + 1 < text_rows) {
        ++row_;
    } else {
        scroll_up();
    }
}

void Video::scroll_up() {
    if (mode_ == VideoMode::graphics320x200) {
        constexpr int band = 8 * graphics_width;
        // The ranges overlap; a forward copy works because the destination lies before the source.
        std::copy(pixels_.begin() + band, pixels_.end(), pixels_.begin());
        std::fill(pixels_.end() - band, pixels_.end(), 0);
    } else {
        constexpr int line = 2 * text_columns;
        std::copy(text_.begin() + line, text_.end(), text_.begin());
        for (int i = text_bytes - line; i < text_bytes; i += 2) {
            text_[i] = ' ';
            text_[i + 1] = blank_attribute;
        }
    }
    ++generation_;
}

// The spans view this object's arrays without copying them, so they must not be used after it is
// gone.
Frame Video::frame() const {
    return Frame{mode_, std::span<const std::uint8_t, frame_bytes>(pixels_),
                 std::span<const std::uint8_t, text_bytes>(text_),
                 std::span<const pixels::Rgb, 256>(palette_), generation_};
}

}  // namespace pc
