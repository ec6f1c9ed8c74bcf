#pragma once
// The bank as a sprite sheet: 10 x 10 objects of 16 x 16, object k at sheet row k / 10, column
// k % 10; and a sheet read back into objects.

#include <array>
#include <optional>
#include <string>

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
// One object alone, each pixel scale x scale.
IndexedImage object_picture(const ObjectPixels& object, int scale);

// Where the objects of a sheet lie: `across` x `down` of them (1 to 10 each way), in reading
// order, each pixel scale x scale, one pixel between them with a grid.
struct SheetLayout {
    int across = 0;
    int down = 0;
    int scale = 1;
    bool grid = false;

    int objects() const { return across * down; }
    // Object k's top-left corner, in pixels.
    int left(int k) const { return (k % across) * pitch(); }
    int top(int k) const { return (k / across) * pitch(); }
    int pitch() const { return object_side * scale + (grid ? 1 : 0); }
};

// The layout of a sheet of these sides. What the options say (a scale, a grid) holds; what they
// leave open is found from the size: 16 to 160 pixels each way in steps of 16 is a sheet at
// scale 1 without a grid, as it always was; else a sheet 10 objects wide (export's) or the one
// layout that fits. Nothing, with a line saying why in `error`, when no layout or more than one
// fits.
std::optional<SheetLayout> sheet_layout(int width, int height, std::optional<int> scale, bool grid, std::string& error);

// Object k's pixel i (row i / 16, column i % 16) as the index of the sheet's pixel that shows it,
// the top-left one of its block; the sheet is `width` pixels wide.
std::size_t sheet_pixel(const SheetLayout& layout, int width, int k, int i);

}  // namespace pixsheet
