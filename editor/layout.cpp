// The layout screen (F8): a window of 20 x 11 tiles over the map `layarr`, edited with the mouse
// through the editor's own Check_Draw in its layout mode, scrolled with i, j, k and m.
#include "pixane.h"

namespace {

constexpr int window_columns = 20;
constexpr int window_rows = 11;
constexpr int tile_row_bytes = 5120;  // 16 lines of 320 bytes
constexpr int picture_bytes = 64000;

// The farthest the origin goes: the window then shows map columns 80..99 and rows 39..49, the
// part of the map the editor initialises.
constexpr std::int16_t lox_max = 80;
constexpr std::int16_t loy_max = 39;

// Cell values the editor writes are -1 and 0..99; a larger one can only come from a map file
// made elsewhere, and the bank has no object for it.
constexpr std::int16_t last_object = 99;

void clear_picture() {
    for (int i = 0; i < picture_bytes; ++i) screen[i] = 0;
}

void fill_tile(int base, int row, int position) {
    const fshape& object = objrec(row, position);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) screen[base + 320 * i + k] = object.shp[16 * i + k];
}

void clear_tile(int base) {
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) screen[base + 320 * i + k] = 0;
}

// The layout keys are plain letters: only the character code counts, and only lower case.
void move_window(std::int16_t key) {
    switch (key) {
        case 'i':
            if (--loy < 0) loy = 0;
            break;
        case 'm':
            if (++loy >= loy_max) loy = loy_max;
            break;
        case 'j':
            if (--lox <= 0) {
                lox = 0;
                scrollx = 0;
            }
            break;
        case 'k':
            if (++lox >= lox_max) {
                lox = lox_max;
                scrollx = 0;
            }
            break;
        default:
            return;
    }
    // Also when the bound held the origin: the redraw is what the user sees the key do.
    Current_Screen();
}

}  // namespace

void layout_screen() {
    clear_picture();
    scrollx = 0;
    Current_Screen();
    ga = 0;
    gb = 0;
    gc = 159;
    gd = 319;
    sval = 16;
    dos::gotoxy(20, txy);
    dos::printf("Q to Exit");

    for (;;) {
        Get_Mouse(0);
        Calc_Coords();
        layout = 1;
        Check_Draw();
        if (animscreen == 1) AnimateBackground();
        Check_Select();
        move_window(lc);
        if (lc == 'q' || lc == 'Q') break;
    }

    dos::gotoxy(1, 22);
    dos::printf("Press Any Key to Return");
    getkey();

    clear_picture();
    PutColor();
    DrawGrid();
    dos::gotoxy(29, txy);
    dos::printf("F1 - Help ");

    layout = 0;
    ga = 47;
    gb = 61;
    gc = 144;
    gd = 126;
    sval = screen_map::cell_pitch;
    animscreen = 0;
}

// The redraw leaves the object of the last non-empty cell it decoded as the current object, so
// the cursor and the next click carry that object. A cell above 99 has no object in the bank: it
// is drawn empty and decodes to nothing.
void Current_Screen() {
    rw = 0;
    sp = 0;
    clear_picture();
    for (int r = 0; r < window_rows; ++r) {
        for (int c = 0; c < window_columns; ++c) {
            const std::int16_t v = layarr[lox + c][loy + r];
            const int base = tile_row_bytes * r + 16 * c + scrollx;
            if (v >= 0 && v <= last_object) {
                rw = static_cast<std::int16_t>(v / 10);
                sp = static_cast<std::int16_t>(v % 10);
                fill_tile(base, rw, sp);
            } else {
                clear_tile(base);
            }
        }
    }
}

void Check_Select() {
    hc = 0;
    lc = 0;
    if (dos::bioskey(1) == 0) return;
    rc = static_cast<std::int16_t>(dos::bioskey(0));
    hc = static_cast<std::int16_t>((rc >> 8) & 0xFF);
    lc = static_cast<std::int16_t>(rc & 0xFF);

    // Printed before the key acts, so the line always shows the object one key behind.
    dos::gotoxy(20, 23);
    dos::printf("SP= %d RW= %d", sp, rw);

    if (hc == 0x4A && lc == '-') {
        if (sp == 0 && rw > 0) {
            sp = 9;
            --rw;
        } else if (sp > 0) {
            --sp;
        }
    }
    if (hc == 0x4E && lc == '+') {
        if (sp == 9 && rw < 9) {
            sp = 0;
            ++rw;
        } else if (sp < 9) {
            ++sp;
        }
    }
    if (hc == 0x1E && lc == 'a') animscreen = 1;
}
