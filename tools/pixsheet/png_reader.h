#pragma once
// Reading a sprite sheet from a PNG file, through libpng.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "pc/frame.h"

namespace pixsheet {

// Either the palette indices of an indexed PNG with its palette, or the colours of any other
// kind (grey, RGB, with or without alpha, 16-bit channels cut to 8). Colours, the palette's
// too, are already laid over black where they are not opaque.
struct SheetPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<std::uint8_t> indices;  // when indexed
    std::vector<pc::Rgb> palette;       // when indexed: PLTE, as many entries as it has
    std::vector<bool> opaque;           // when indexed: per palette entry, no tRNS alpha below 255
    std::vector<pc::Rgb> colours;       // when not
};

// The size is checked before the pixels are decoded: 16 to 160 pixels each way, in steps of 16.
SheetPicture read_sheet_png(const std::filesystem::path& path);

}  // namespace pixsheet
