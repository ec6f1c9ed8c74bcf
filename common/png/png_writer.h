#pragma once
// PNG files of what the display shows, through libpng.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "pc/frame.h"
#include "pixels/pixels.h"

namespace pngio {

// An 8-bit indexed picture with its palette, to a stream the caller opened (and closes). With
// vga_aspect, a pHYs chunk gives the pixels the 5:6 shape (width to height) that mode 0x13 has
// on a 4:3 monitor. With `transparent`, a tRNS chunk makes that index see-through (alpha 0) and
// leaves every other opaque.
bool write_indexed(std::FILE* stream, int width, int height, std::span<const std::uint8_t> pixels,
                   std::span<const pixels::Rgb, 256> palette, bool vga_aspect,
                   std::optional<std::uint8_t> transparent = std::nullopt);

// What the display shows: indexed in graphics mode, rendered text (true colour) in text mode.
bool write_frame(std::FILE* stream, const pc::Frame& frame, bool vga_aspect);

}  // namespace pngio
