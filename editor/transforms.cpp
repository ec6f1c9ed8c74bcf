// The transforms of the current object (flip, the one-pixel shift of the cursor keys) and the
// animation preview of a run of objects in the working copy.
#include <cstdint>

#include "pixane.h"

namespace {


// The offsets of the shift are kept in 32 bits, but only the low word addresses the screen.
std::uint16_t fb_offset(std::int32_t value) { return static_cast<std::uint16_t>(value); }

void prompt(const char* text) {
    dos::gotoxy(1, txy);
    dos::printf("%s", text);
}

// A question's answer: one unechoed key, its character code counted from the digit zero; a
// function or cursor key counts as one key, out of range.
std::int16_t answer() { return static_cast<std::int16_t>(getkey() - 48); }

}  // namespace

// Mirrors the stored object into the working copy; the main loop stores it and regrids.
void flipshape() {
    prompt("Flip (x or y)`:");
    const int key = getkey();
    const fshape& cur = objrec(rw, sp);
    const bool top_bottom = key == 'y' || key == 'Y';
    const bool left_right = key == 'x' || key == 'X';
    if (!top_bottom && !left_right) return;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const int from = top_bottom ? 16 * (15 - r) + c : 16 * r + 15 - c;
            screen[screen_map::working_copy + 320 * r + c] = cur.shp[from];
        }
}

// Draws the stored object at oc, which the cursor key has moved one pixel off home; the main
// loop stores what lands in the frame and wipes what spilled over its edge.
void move_shape() {
    const fshape& cur = objrec(rw, sp);
    const std::uint16_t at = fb_offset(oc);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) screen[at + 320 * r + c] = cur.shp[16 * r + c];
    oc = toc;
}

// Blanks the working copy together with its one-pixel margin.
void EraseOverflow() {
    const std::uint16_t at = fb_offset(vc);
    for (int r = 0; r < 18; ++r)
        for (int c = 0; c < 18; ++c) screen[at + 320 * r + c] = 0;
}

namespace {

// The questions and the play loop of the preview; every way out ends in Animate's reload.
void preview() {
    prompt("Start :      ");
    const std::int16_t start = answer();
    if (start < 0 || start > 9) {
        dos::printf("Object out of Row Range");
        return;
    }
    prompt("Destin :          ");
    const std::int16_t end = answer();
    if (end < 0 || end > 9) {
        prompt("Object destination out of Range");
        return;
    }
    prompt("Speed 1 -8:");
    const std::int16_t speed = answer();
    if (speed < 1 || speed > 8) {
        prompt("Wrong Speed    ");
        getkey();
        return;
    }
    prompt("                   ");
    /* The key is looked for only between passes: a pass once begun always runs to its last
       frame and that frame's pause. With start past end a pass is empty, and this just waits. */
    while (dos::bioskey(1) == 0) {
        for (int i = start; i <= end; ++i) {
            placeshape(rw, i);
            dos::delay(static_cast<unsigned>(speed) * 50);
        }
    }
    getkey();
}

}  // namespace

void Animate() {
    preview();
    placeshape(rw, sp);
    Draw_Data_to_Grid(rw, sp);
}
