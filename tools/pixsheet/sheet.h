#pragma once
// The bank as a sprite sheet: 10 x 10 objects of 16 x 16, object k at sheet row k / 10, column
// k % 10; and a sheet cut back into objects.

#include <array>

#include "bank_files.h"
#include "palette.h"

namespace pixsheet {

struct SheetOptions {
    int scale = 1;       // each pixel becomes scale x scale
    bool grid = false;   // one pixel between neighbouring objects, whatever the scale
    bool used_only = false;  // objects whose flag is 0 are left blank
};

inline constexpr int largest_scale = 16;
// The colour of the gaps: the grey that the editor's grid lines show on black.
inline constexpr std::uint8_t grid_colour = 24;

IndexedImage compose_sheet(const Bank& bank, const SheetOptions& options);

// The objects of a sheet whose sides are multiples of 16, in reading order (left to right, then
// down), numbered from 0; the objects the sheet has no room for stay all 0.
std::array<ObjectPixels, object_count> cut_sheet(const IndexedImage& sheet);

}  // namespace pixsheet
