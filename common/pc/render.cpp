/*
 * Converts a frame's bytes to packed colours in an image the caller can reuse, since it is resized
 * for the mode at hand. Graphics bytes index the frame's own palette. Text cells pair a character
 * with an attribute and take their colours from the fixed table here, not from the frame.
 */
#include "pc/render.h"

#include "pc/video.h"

namespace pc {

namespace {

// Mode 3's attribute colours: the 16 CGA colours through the text palette.
constexpr pixels::Rgb text_palette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

}  // namespace

// The mask wraps the index, so 17 gives colour 1.
pixels::Rgb text_colour(int index) { return text_palette[index & 15]; }

void render(const Frame& frame, pixels::Image& out) {
    if (frame.mode == VideoMode::graphics320x200) {
        out.width = graphics_width;
        out.height = graphics_height;
        out.pixels.resize(frame_bytes);
        std::uint32_t lut[256];
        // Packing the 256 colours once leaves a single lookup for each pixel.
        for (int i = 0; i < 256; ++i) lut[i] = pixels::packed(frame.palette[i]);
        for (int i = 0; i < frame_bytes; ++i) out.pixels[i] = lut[frame.pixels[i]];
        return;
    }
    constexpr int cell_w = 8, cell_h = 16;
    out.width = text_columns * cell_w;
    out.height = text_rows * cell_h;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    const auto& font = font8x16();
    for (int row = 0; row < text_rows; ++row) {
        for (int col = 0; col < text_columns; ++col) {
            const int cell = 2 * (row * text_columns + col);
            const std::uint8_t ch = frame.text[cell];
            const std::uint8_t attr = frame.text[cell + 1];
            const std::uint32_t fg = pixels::packed(text_palette[attr & 15]);
            // Three bits only: bit 7 of the attribute does not reach the background, so 0x9F draws
            // white on blue.
            const std::uint32_t bg = pixels::packed(text_palette[(attr >> 4) & 7]);
            for (int line = 0; line < cell_h; ++line) {
                const std::uint8_t bits = font[ch * cell_h + line];
                std::uint32_t* dst = &out.pixels[(row * cell_h + line) * out.width + col * cell_w];
                for (int x = 0; x < cell_w; ++x) dst[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

}  // namespace pc
