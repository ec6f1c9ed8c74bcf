#pragma once
// PNG files of pictures, through libpng: indexed with their palette, or true colour.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "pixels/pixels.h"

namespace pngio {

// An 8-bit indexed picture with its palette, to a stream the caller opened (and closes). With
// vga_aspect, a pHYs chunk gives the pixels the 5:6 shape (width to height) that mode 0x13 has
// on a 4:3 monitor. With `transparent`, a tRNS chunk makes that index see-through (alpha 0) and
// leaves every other opaque.
bool write_indexed(std::FILE* stream, int width, int height, std::span<const std::uint8_t> indices,
                   std::span<const pixels::Rgb, 256> palette, bool vga_aspect,
                   std::optional<std::uint8_t> transparent = std::nullopt);

// A true-colour picture, to a stream the caller opened (and closes).
bool write_rgb(std::FILE* stream, const pixels::Image& image);

}  // namespace pngio
