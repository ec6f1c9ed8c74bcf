#include <array>
#include <cstdint>

#include "pc/video.h"

namespace pc {

namespace font_data {
extern const std::array<std::uint8_t, 256 * 16> vga8x16;
extern const std::array<std::uint8_t, 256 * 8> raw8x8;
}  // namespace font_data

namespace {

// The 8 x 8 font in the distribution is code page 865, which puts Nordic letters where code page
// 437 has the cent sign, the yen sign and the right guillemet. Those three are drawn here.
struct Glyph8 {
    std::uint8_t code;
    std::array<std::uint8_t, 8> lines;
};
constexpr Glyph8 cp437_differences[] = {
    {0x9B, {0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18}},  // cent sign
    {0x9D, {0xCC, 0xCC, 0x78, 0xFC, 0x30, 0xFC, 0x30, 0x30}},  // yen sign
    {0xAF, {0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00}},  // right guillemet
};

std::array<std::uint8_t, 256 * 8> make_cp437_8x8() {
    std::array<std::uint8_t, 256 * 8> font = font_data::raw8x8;
    for (const Glyph8& g : cp437_differences)
        for (int line = 0; line < 8; ++line) font[g.code * 8 + line] = g.lines[line];
    return font;
}

}  // namespace

const std::array<std::uint8_t, 256 * 8>& font8x8() {
    static const std::array<std::uint8_t, 256 * 8> font = make_cp437_8x8();
    return font;
}

const std::array<std::uint8_t, 256 * 16>& font8x16() { return font_data::vga8x16; }

}  // namespace pc
