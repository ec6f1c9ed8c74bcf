// The creeping band at the bottom of the picture.
#include "anim.h"

namespace {

constexpr long line_bytes = 320;
// The band move takes line 184, column 3 through line 199, column 318 one byte to the right.
constexpr long band_first = line_bytes * 184 + 3;
constexpr long band_last = line_bytes * 199 + 318;

}  // namespace

void copyfromltor() {
    for (long line = 183; line <= 199; ++line) screen[line_bytes * line] = screen[line_bytes * line + 319];
}

// The original did this as one REP MOVSD with the direction flag set, 1280 units down from the
// top of the picture, so every byte was read before it was overwritten. It also carried the four
// bytes after the picture along; our frame buffer holds only the picture, so they are left out.
void copypage() {
    const dos::FarPtr video = dos::MK_FP(0xA000, 0);
    for (long offset = band_last; offset >= band_first; --offset) video[offset + 1] = video[offset];
}
