// Module DATA: the editor's built-in bitmaps.
#include "pixane.h"

// The cursor box: a ring of colour 11 around a 4 x 4 inside of colour 0, one line a row.
const std::uint8_t box[36] = {
    11, 11, 11, 11, 11, 11,
    11,  0,  0,  0,  0, 11,
    11,  0,  0,  0,  0, 11,
    11,  0,  0,  0,  0, 11,
    11,  0,  0,  0,  0, 11,
    11, 11, 11, 11, 11, 11,
};
