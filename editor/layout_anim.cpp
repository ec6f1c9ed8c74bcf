// The layout screen's background animation: map cells holding the frames obj1s..obj1e step to
// the next frame once per pass of the layout loop, in the map itself, so a saved map keeps them
// at the frame they reached.
#include "pixane.h"

namespace {

constexpr int block_columns = 20;
constexpr int block_rows = 11;
constexpr int scratch_rows = 10;  // savedobjects has no entry for the window's last row

}  // namespace

// One step over map columns 0..19 and rows 0..10, drawn at the window's screen places: the
// step does not follow the origin or scrollx, only the redraw and the clicks do.
void AnimateBackground() {
    for (int y = 0; y < block_rows; ++y) {
        for (int x = 0; x < block_columns; ++x) {
            const std::int16_t v = layarr[x][y];
            if (v < obj1s || v > obj1e) continue;
            newobj = static_cast<std::int16_t>(v + 1);
            if (y < scratch_rows) savedobjects[x][y] = v;
            layarr[x][y] = newobj;
            if (v == obj1e) {
                layarr[x][y] = obj1s;
                newobj = obj1s;
                if (y < scratch_rows) savedobjects[x][y] = obj1s;
            }
            // The pace of the animation: each animated cell lengthens the pass by 5 ms.
            dos::delay(5);
            AnimObject(y, x);
        }
    }
}

void AnimObject(int y, int x) {
    const fshape& object = objrec(newobj / 10, newobj % 10);
    const int base = 5120 * y + 16 * x;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) screen[base + 320 * i + k] = object.shp[16 * i + k];
}
