#include "sheet.h"

namespace pixsheet {

IndexedImage compose_sheet(const Bank& bank, const SheetOptions& options) {
    const int cell = object_side * options.scale;
    const int pitch = cell + (options.grid ? 1 : 0);
    const int width = row_objects * cell + (options.grid ? row_objects - 1 : 0);
    const int height = bank_rows * cell + (options.grid ? bank_rows - 1 : 0);
    IndexedImage sheet(width, height, options.grid ? grid_colour : 0);
    for (int k = 0; k < object_count; ++k) {
        const int left = (k % row_objects) * pitch;
        const int top = (k / row_objects) * pitch;
        const bool shown = !options.used_only || bank.used[k];
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                sheet.at(left + x, top + y) =
                    shown ? bank.objects[k][(y / options.scale) * object_side + x / options.scale] : 0;
    }
    return sheet;
}

std::array<ObjectPixels, object_count> cut_sheet(const IndexedImage& sheet) {
    std::array<ObjectPixels, object_count> objects{};
    const int across = sheet.width / object_side;
    const int down = sheet.height / object_side;
    for (int k = 0; k < across * down && k < object_count; ++k) {
        const int left = (k % across) * object_side;
        const int top = (k / across) * object_side;
        for (int y = 0; y < object_side; ++y)
            for (int x = 0; x < object_side; ++x)
                objects[k][y * object_side + x] = sheet.at(left + x, top + y);
    }
    return objects;
}

}  // namespace pixsheet
