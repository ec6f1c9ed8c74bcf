#pragma once
// The VGA adapter as the BIOS leaves it: mode 0x13's frame buffer, mode 3's text cells, the DAC,
// and the BIOS teletype that DOS writes its console output through.

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/frame.h"

namespace pc {

class Video {
public:
    Video();

    // INT 10h function 00h. Mode 0x13 clears the frame buffer to 0 and loads the default
    // palette; mode 3 clears the text screen to blanks in grey on black. The cursor goes home.
    void set_mode(VideoMode mode);
    VideoMode mode() const { return mode_; }

    // Frame buffer bytes by offset from A000:0000; a write at 64000 or beyond lands nowhere and a
    // read there gives 0.
    std::uint8_t read(std::uint32_t offset) const {
        return offset < frame_bytes ? pixels_[offset] : 0;
    }
    void write(std::uint32_t offset, std::uint8_t value) {
        if (offset < frame_bytes && pixels_[offset] != value) {
            pixels_[offset] = value;
            ++generation_;
        }
    }

    // Text cursor, (column, row) from 1, on 40 x 25 in graphics mode and 80 x 25 in text mode.
    int columns() const { return mode_ == VideoMode::graphics320x200 ? 40 : text_columns; }
    void gotoxy(int column, int row);  // ignored outside the screen, as conio does
    int cursor_column() const { return col_ + 1; }
    int cursor_row() const { return row_ + 1; }

    // The BIOS teletype: CR, LF, BS, wrap and scroll. In graphics mode each character is drawn in
    // colour 7 on an opaque colour-0 cell; in text mode it keeps the cell's attribute.
    void teletype(char c);
    // conio's direct output: the character with this attribute (text mode), same cursor rules.
    void put_with_attribute(char c, std::uint8_t attribute);
    // conio clrscr: the text screen (or, in graphics mode, the picture) blanked, cursor home.
    void clear_screen(std::uint8_t attribute);

    Frame frame() const;
    const std::array<std::uint8_t, frame_bytes>& pixels() const { return pixels_; }
    const std::array<std::uint8_t, text_bytes>& text() const { return text_; }
    const std::array<pixels::Rgb, 256>& palette() const { return palette_; }

private:
    void put_char(std::uint8_t c, std::uint8_t attribute, bool keep_attribute);
    void draw_glyph(int column, int row, std::uint8_t c);
    void new_line();
    void scroll_up();

    VideoMode mode_ = VideoMode::text80x25;
    std::array<std::uint8_t, frame_bytes> pixels_{};
    std::array<std::uint8_t, text_bytes> text_{};
    std::array<pixels::Rgb, 256> palette_{};
    int col_ = 0, row_ = 0;  // from 0
    std::uint64_t generation_ = 1;
};

// The VGA BIOS's default mode 0x13 palette, 6-bit DAC values, and the 8-bit values shown.
struct Dac6 {
    std::uint8_t r, g, b;
};
const std::array<Dac6, 256>& default_palette_dac();
constexpr std::uint8_t dac_to_8bit(std::uint8_t v6) { return static_cast<std::uint8_t>((v6 * 255 + 31) / 63); }

// CP437 fonts: 8 x 8 for graphics mode, 8 x 16 for text mode; one byte a glyph line, bit 7 left.
const std::array<std::uint8_t, 256 * 8>& font8x8();
const std::array<std::uint8_t, 256 * 16>& font8x16();

}  // namespace pc
