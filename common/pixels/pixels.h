#pragma once
// Pixels as every picture of the tree holds them: a colour of 8 bits a channel, and a picture of
// such colours, each packed 0x00RRGGBB. The floor beneath the emulated PC, the PNG files, the
// moving pictures and pixsheet: nothing here knows where a picture comes from.

#include <cstdint>
#include <vector>

namespace pixels {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour as an Image holds it, and back.
constexpr std::uint32_t packed(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }
constexpr Rgb unpacked(std::uint32_t pixel) {
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)};
}

// width x height pixels, row by row, each 0x00RRGGBB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

}  // namespace pixels
