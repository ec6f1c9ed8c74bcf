#pragma once
// Reading PNG files, through libpng: the pictures our programs wrote, and sheets people made.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pixels/pixels.h"

namespace pngio {

struct Picture {
    bool ok = false;    // false: nothing was read, and error says why
    std::string error;  // "not a PNG file", "truncated PNG file", "damaged PNG file (...)", ...
    int width = 0;
    int height = 0;
    int bit_depth = 0;     // as the file has it
    int colour_type = -1;  // as the file has it: 3 is a palette picture
    std::vector<pixels::Rgb> palette;  // the PLTE chunk, when there is one
    std::vector<std::uint8_t> palette_alpha;  // a palette picture's tRNS chunk: the first entries' alpha
    bool has_phys = false;         // a pHYs chunk, which gives the pixels' shape
    std::uint32_t phys_x = 0, phys_y = 0;
    int phys_unit = -1;
    // A palette picture: one index a pixel, low depths unpacked. Any other kind (grey, RGB, with
    // or without alpha, 16-bit channels cut to 8): red, green, blue, alpha, a byte each, alpha
    // 255 where the file has none.
    std::vector<std::uint8_t> pixels;

    bool indexed() const { return colour_type == 3; }
    std::uint8_t at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * width + x); }
};

// Asked with the picture's size before its pixels are decoded; a message refuses it.
using SizeCheck = std::function<std::string(int width, int height)>;

Picture read_png(std::span<const std::uint8_t> file, const SizeCheck& accept = {});
// The same from a file; a missing or unreadable file, or one over max_bytes, reads as an error.
Picture read_png_file(const std::filesystem::path& path, std::uintmax_t max_bytes = 256u << 20,
                      const SizeCheck& accept = {});

}  // namespace pngio
