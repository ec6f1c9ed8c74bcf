/*
 * Draws the objects of a bank into one indexed picture, and works out from a picture's sides alone
 * how it divides back into objects. Both directions take positions from SheetLayout, so gaps and
 * blocks are read where they were drawn. sheet_layout finds the layout; sheet_pixel then turns it
 * into pixel indices.
 */
#include "sheet.h"

#include <vector>

namespace pixsheet {

IndexedImage compose_sheet(const Bank& bank, const SheetOptions& options) {
    const SheetLayout layout{row_objects, bank_rows, options.scale, options.grid};
    const int cell = object_side * options.scale;
    const int width = row_objects * cell + (options.grid ? row_objects - 1 : 0);
    const int height = bank_rows * cell + (options.grid ? bank_rows - 1 : 0);
    // The picture starts out all in the gap colour and each cell is painted over it, so the gaps
    // are what remains.
    IndexedImage sheet(width, height, options.grid ? grid_colour : 0);
    for (int k = 0; k < object_count; ++k) {
        // An object left out still has its cell written, with colour 0; skipping it would leave
        // the cell grey under a grid.
        const bool shown = !options.used_only || bank.used[k];
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                sheet.at(layout.left(k) + x, layout.top(k) + y) =
                    shown ? bank.objects[k][(y / options.scale) * object_side + x / options.scale] : 0;
    }
    return sheet;
}

IndexedImage object_picture(const ObjectPixels& object, int scale) {
    const int side = object_side * scale;
    IndexedImage picture(side, side);
    // Dividing by the scale repeats pixels: at scale 3, picture rows 3 to 5 all show object row 1.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) picture.at(x, y) = object[(y / scale) * object_side + x / scale];
    return picture;
}

namespace {

// How many objects of this scale and grid make up `side` pixels, or 0.
int objects_along(int side, int scale, bool grid) {
    // The length grows with n, so one count at most matches: 329 pixels at scale 2 with a grid
    // give 10 * 32 + 9, so 10.
    for (int n = 1; n <= row_objects; ++n)
        if (n * object_side * scale + (grid ? n - 1 : 0) == side) return n;
    return 0;
}

std::string size_text(int width, int height) { return std::to_string(width) + " x " + std::to_string(height) + " pixels"; }

}  // namespace

std::optional<SheetLayout> sheet_layout(int width, int height, std::optional<int> scale, bool grid, std::string& error) {
    std::vector<SheetLayout> fits;
    for (int s = scale.value_or(1); s <= scale.value_or(largest_scale); ++s)
        for (const bool g : {false, true}) {
            // A grid asked for is binding; without one asked for, both readings are tried.
            if (grid && !g) continue;
            const int across = objects_along(width, s, g);
            const int down = objects_along(height, s, g);
            // A single object has no gaps to tell a grid by.
            if (g && !grid && across == 1 && down == 1) continue;
            if (across > 0 && down > 0) fits.push_back({across, down, s, g});
        }
    // The plain reading first, then export's width of 10 objects: a size that fits more than
    // one layout is read the way a sheet of the toolset's is made.
    for (const SheetLayout& fit : fits)
        if (fit.scale == 1 && !fit.grid) return fit;
    // 320 x 320 fits scales 2, 4, 5 and 10, but only scale 2 makes it 10 objects wide.
    const SheetLayout* whole_row = nullptr;
    int whole_rows = 0;
    for (const SheetLayout& fit : fits)
        if (fit.across == row_objects) whole_row = &fit, ++whole_rows;
    if (whole_rows == 1) return *whole_row;
    if (fits.size() == 1) return fits.front();
    if (fits.empty()) {
        if (!scale && !grid) {
            error = size_text(width, height) +
                    "; a sheet is 16 to 160 pixels each way in steps of 16, or 10 x 10 objects at scale N"
                    " (160 N pixels, 160 N + 9 with a grid)";
        } else {
            const std::string side = std::to_string(object_side * scale.value_or(1));
            error = size_text(width, height) + " is no sheet" + (scale ? " at scale " + std::to_string(*scale) : "") +
                    (grid ? " with a grid" : "") + " (1 to 10 objects each way" +
                    (scale ? ", " + side + " pixels each" : "") + (grid ? ", 1 pixel between them" : "") + ")";
        }
        return std::nullopt;
    }
    // 192 x 192 with no options ends here, listed as 2, 3, 4, 6 or 12.
    std::string scales;
    for (std::size_t i = 0; i < fits.size(); ++i)
        scales += (i == 0 ? "" : i + 1 == fits.size() ? " or " : ", ") + std::to_string(fits[i].scale) +
                  (fits[i].grid ? " with a grid" : "");
    error = size_text(width, height) + " fits a sheet at scale " + scales + "; --scale says which";
    return std::nullopt;
}

// At scale 2 with a grid, 10 across and 329 wide, object 11's pixel 17 is at x 35, y 35: index 35
// * 329 + 35 = 11550.
std::size_t sheet_pixel(const SheetLayout& layout, int width, int k, int i) {
    const int x = layout.left(k) + (i % object_side) * layout.scale;
    const int y = layout.top(k) + (i / object_side) * layout.scale;
    return static_cast<std::size_t>(y) * width + x;
}

}  // namespace pixsheet
