#pragma once
// PNG files of what the display shows, through libpng.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "pc/frame.h"
#include "pc/render.h"

namespace pngio {

// An 8-bit indexed picture with its palette. With vga_aspect, a pHYs chunk gives the pixels the
// 5:6 shape (width to height) that mode 0x13 has on a 4:3 monitor.
bool write_indexed(const std::string& path, int width, int height,
                   std::span<const std::uint8_t> pixels, std::span<const pc::Rgb, 256> palette,
                   bool vga_aspect);

// The same, to a stream the caller opened (and closes). With `transparent`, a tRNS chunk makes
// that index see-through (alpha 0) and leaves every other opaque.
bool write_indexed(std::FILE* stream, int width, int height, std::span<const std::uint8_t> pixels,
                   std::span<const pc::Rgb, 256> palette, bool vga_aspect,
                   std::optional<std::uint8_t> transparent = std::nullopt);

// A true-colour picture (0x00RRGGBB pixels).
bool write_rgb(const std::string& path, const pc::Image& image);

// What the display shows: indexed in graphics mode, rendered text in text mode.
bool write_frame(const std::string& path, const pc::Frame& frame, bool vga_aspect);

}  // namespace pngio
