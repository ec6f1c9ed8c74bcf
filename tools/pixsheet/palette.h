#pragma once
// Pictures of palette indices, and the palette they are shown with.

#include <array>
#include <cstdint>
#include <vector>

#include "pixels/pixels.h"

namespace pixsheet {

using Palette = std::array<pixels::Rgb, 256>;

// The VGA BIOS's mode 0x13 palette as a PNG or GIF shows it (8 bits a channel).
const Palette& default_palette();

// One byte a pixel, rows top to bottom.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    IndexedImage() = default;
    IndexedImage(int w, int h, std::uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace pixsheet
