// The built-in tile screen: 12 rows of 20 tiles of 16 x 16 pixels.
#include "anim.h"

namespace {

constexpr int tile_rows = 12;
constexpr int tile_columns = 20;

// Tile codes: 0 black, 1 object 1, 2 object 0, 3 object 28.
constexpr std::uint8_t screens[tile_rows * tile_columns] = {
    0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2,  // row 0
    2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2,  // row 1
    2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2,  // row 2
    2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 0, 0, 0, 0, 0, 0,  // row 3
    2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // row 4
    0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // row 5
    2, 2, 3, 0, 2, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // row 6
    2, 2, 3, 0, 2, 0, 2, 0, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // row 7
    2, 2, 3, 0, 2, 0, 2, 0, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // row 8
    2, 2, 3, 0, 2, 0, 2, 0, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // row 9
    2, 2, 3, 0, 0, 0, 2, 0, 0, 0, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // row 10
    2, 2, 3, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // row 11
};

// The object a tile code shows; code 0 shows none.
const fshape* tile_object(std::uint8_t code) {
    switch (code) {
        case 1: return &fshp[1];
        case 2: return &fshp[0];
        case 3: return &fshp[28];
        default: return nullptr;
    }
}

}  // namespace

void draw_screen() {
    for (int r = 0; r < tile_rows; ++r) {
        for (int c = 0; c < tile_columns; ++c) {
            const fshape* object = tile_object(screens[tile_columns * r + c]);
            const long box = 5120L * r + 16L * c;
            for (int i = 0; i < object_side; ++i)
                for (int k = 0; k < object_side; ++k)
                    scrn[box + 320L * i + k] = object ? object->shp[object_side * i + k] : 0;
        }
    }
}
