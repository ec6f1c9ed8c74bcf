// Whether the editor holds work that no save has kept: an object or a map cell that differs from
// what the last save or load left (or start-up, before either), the object being edited counted
// as a move to another object would store it. A page asks it before it is left; it looks and
// changes nothing, the cursor box over the working copy included.
#include <cstring>

#include "pixane.h"

fshape keptbank[100];
std::int16_t keptmap[100][100];

std::uint8_t copy_pixel(int r, int c) {
    const std::int32_t offset = screen_map::working_copy + 320 * r + c;
    if (boxup != 0) {
        for (int y = 0; y < save_side; ++y) {
            const std::int32_t x = offset - std::int32_t{val} - 320 * y;
            if (x >= 0 && x < save_side) return savearea[save_side * y + x];
        }
    }
    return screen[offset];
}

namespace {

bool copy_differs(const fshape& kept) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            if (copy_pixel(r, c) != kept.shp[16 * r + c]) return true;
    return false;
}

}  // namespace

void notekept() {
    if (st1 == nullptr) return;
    std::memcpy(keptbank, st1, sizeof keptbank);
    std::memcpy(keptmap, layarr, sizeof keptmap);
}

bool unsaved() {
    if (st1 == nullptr) return false;  // still at the start banner: nothing has been made
    const fshape* current = wcshown != 0 ? &objrec(rw, sp) : nullptr;
    for (int k = 0; k < 100; ++k) {
        const fshape& object = st1[k];
        const fshape& kept = keptbank[k];
        if (&object != current) {
            if (std::memcmp(&object, &kept, sizeof object) != 0) return true;
            continue;
        }
        // The record but its first 256 pixels, which the working copy holds.
        if (std::memcmp(&object, &kept, offsetof(fshape, shp)) != 0 ||
            std::memcmp(object.shp + 256, kept.shp + 256, sizeof object.shp - 256) != 0 || copy_differs(kept))
            return true;
    }
    return std::memcmp(layarr, keptmap, sizeof keptmap) != 0;
}
