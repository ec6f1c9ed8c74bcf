#pragma once
// Reading a sprite sheet from a PNG file, through libpng.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "pixels/pixels.h"
#include "sheet.h"

namespace pixsheet {

// Either the palette indices of an indexed PNG with its palette, or the colours of any other
// kind (grey, RGB, with or without alpha, 16-bit channels cut to 8), already laid over black
// where they are not opaque.
struct SheetPicture {
    int width = 0;
    int height = 0;
    SheetLayout layout;
    bool indexed = false;
    std::vector<std::uint8_t> indices;  // when indexed
    std::vector<pixels::Rgb> palette;       // when indexed: PLTE, as many entries as it has
    std::vector<std::uint8_t> alpha;    // when indexed: per palette entry, 255 where tRNS says nothing
    std::vector<pixels::Rgb> colours;       // when not
};

// The size is checked before the pixels are decoded: a sheet's layout must fit it (sheet_layout,
// with the scale and grid said).
SheetPicture read_sheet_png(const std::filesystem::path& path, std::optional<int> scale, bool grid);

}  // namespace pixsheet
