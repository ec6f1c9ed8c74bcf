#pragma once
// A read-only view of what the display shows, handed to hosts at every frame and used by dumps.

#include <array>
#include <cstdint>
#include <span>

#include "pixels/pixels.h"

namespace pc {

enum class VideoMode : std::uint8_t { text80x25 = 0x03, graphics320x200 = 0x13 };

inline constexpr int graphics_width = 320;
inline constexpr int graphics_height = 200;
inline constexpr int frame_bytes = graphics_width * graphics_height;  // 64000
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
inline constexpr int text_bytes = text_columns * text_rows * 2;  // 4000

struct Frame {
    VideoMode mode;
    std::span<const std::uint8_t, frame_bytes> pixels;  // graphics mode: one palette index a pixel
    std::span<const std::uint8_t, text_bytes> text;     // text mode: (character, attribute) pairs
    std::span<const pixels::Rgb, 256> palette;          // 8-bit DAC values as shown
    std::uint64_t generation;  // changes whenever anything on the picture may have changed
};

}  // namespace pc
