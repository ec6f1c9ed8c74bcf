#pragma once
// The object record as the editor saves it: the players read only the pixels, but keep the
// editor's 272-byte layout so that record k is block k of a .std file.

#include <cstddef>
#include <cstdint>

struct fshape {
    std::int16_t w, h, n, c;  // not used by the players
    std::int16_t flag;        // not used by the players
    std::int16_t rowflag;     // not used by the players
    std::uint8_t shp[260];    // 16 x 16 pixels row by row, then 4 bytes that carry nothing
};
static_assert(sizeof(fshape) == 272);
static_assert(offsetof(fshape, shp) == 12);

// The pixels of one object, as a .std block holds them.
inline constexpr int object_side = 16;
inline constexpr int object_pixels = object_side * object_side;
