#pragma once
// Reads back the PNG files the hosts write: indexed with a palette, or RGB.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pngread {

struct Picture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<std::uint8_t> pixels;   // one byte a pixel (indexed) or three (RGB)
    std::vector<std::uint8_t> palette;  // r, g, b for each entry
    bool pixel_shape_5_6 = false;       // a pHYs chunk of 5:6
};

// Nothing when the file is missing, incomplete or not a PNG of those kinds.
std::optional<Picture> read(const std::filesystem::path& path);

}  // namespace pngread
