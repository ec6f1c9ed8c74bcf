// The editing canvas: palette strip, grid lines, the blinking cursor, painting and colour
// picking. Blocks are addressed linearly from val, so a block that passes column 319 goes on at
// the left one line lower; offsets are reckoned in 32 bits and whatever falls at 64000 or beyond
// lies outside the picture and is not written.
#include "pixane.h"
#include "text/text.h"

namespace {

constexpr std::int32_t picture_bytes = 64000;
using screen_map::cell_pitch;

// The working-copy pixel of cell (acym, acxm), whose pixel (0, 0) is the grid's first cell.
constexpr std::int32_t copy_pixel_base = screen_map::working_copy - 320 * screen_map::grid_acym - screen_map::grid_acxm;

std::int32_t at(std::int32_t line, std::int32_t column) { return std::int32_t{val} + 320 * line + column; }

void put(std::int32_t offset, std::uint8_t colour) {
    if (offset >= 0 && offset < picture_bytes) screen[offset] = colour;
}

std::uint8_t low_byte(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The first change to an empty object marks it used and counts it in its row.
void first_change() {
    fshape& current = objrec(rw, sp);
    if (current.flag == 0) {
        ++animobjects[rw].objcount;
        current.flag = 1;
        chkdrw = 1;
    }
}

void report_layout_cell() {
    dos::gotoxy(1, 23);
    dos::printf("%d %d %d", acxm, acym, (rw + 1) * sp);
}

void set_layout_cell(std::int16_t value) {
    const int x = acxm + lox;
    const int y = acym + loy;
    if (x >= 0 && x < 100 && y >= 0 && y < 100) layarr[x][y] = value;
}

}  // namespace

void PutColor() {
    for (int c = 1; c <= 255; ++c) {
        const int k = c - 1;
        const std::int32_t base =
            screen_map::strip + 320 * cell_pitch * (k / screen_map::strip_row) + cell_pitch * (k % screen_map::strip_row);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) screen[base + 320 * y + x] = static_cast<std::uint8_t>(c);
    }
}

void DrawGrid() {
    // XOR, so a second call takes the lines away again and the crossings, XORed twice, keep
    // their colour.
    const std::uint8_t v = low_byte(txy);
    constexpr int x0 = screen_map::grid_lines_column, y0 = screen_map::grid_lines_line, span = screen_map::grid_span;
    for (int jl = 0; jl <= 16; ++jl)
        for (int x = x0; x < x0 + span; ++x) screen[320 * (y0 + cell_pitch * jl) + x] ^= v;
    for (int i = 0; i <= 16; ++i)
        for (int y = y0; y < y0 + span; ++y) screen[320 * y + x0 + cell_pitch * i] ^= v;
}

void BoxImage() {
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) put(at(y, x), box[6 * y + x]);
}

void CutImage() {
    for (int y = 0; y < save_side; ++y)
        for (int x = 0; x < save_side; ++x) savearea[save_side * y + x] = screen[at(y, x)];
}

void RestoreBack() {
    for (int y = 0; y < save_side; ++y)
        for (int x = 0; x < save_side; ++x) put(at(y, x), savearea[save_side * y + x]);
}

void PutImage() {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) put(at(y, x), low_byte(j));
}

void SaveLastImage() {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) undoarea[16 * r + c] = screen[screen_map::working_copy + 320 * r + c];
    lso = 1;
}

void BigBox(int row, int position) {
    const fshape& object = objrec(row, position);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) put(at(i, k), object.shp[16 * i + k]);
}

void BigBox0(int, int) {
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) put(at(i, k), 0);
}

void Check_Draw() {
    if (button == 0) {
        // The cursor is on the screen only from one retrace to the next, and what lay under it
        // goes back, so it blinks without tearing and leaves no trace.
        CutImage();
        dos::delay(5);
        SyncToVerticalRetrace();
        if (layout == 0)
            BoxImage();
        else
            BigBox(rw, sp);
        boxup = 1;
        SyncToVerticalRetrace();
        RestoreBack();
        boxup = 0;
        lso = 0;
        return;
    }
    if (button != 1 && button != 2) return;
    if (xm < ga || ym < gb || ym > gc || xm > gd) return;

    first_change();
    if (lso == 0) {
        SaveLastImage();
        lso = 1;
    }
    if (layout == 0) {
        // Both buttons show the current colour on the grid; the right one puts 255 into the
        // working copy, which is what a store takes.
        PutImage();
        put(copy_pixel_base + 320 * acym + acxm, button == 1 ? low_byte(j) : std::uint8_t{255});
        return;
    }
    if (button == 1) {
        BigBox(rw, sp);
        set_layout_cell(static_cast<std::int16_t>(rw * 10 + sp));
    } else {
        BigBox0(rw, sp);
        set_layout_cell(-1);
    }
    report_layout_cell();
}

void Check_Color() {
    if (!((ym <= 18 && button == 1) || (ym > 18 && button == 2))) return;
    j = screen[std::int32_t{val} + 642];
    if (button != 1) return;
    // The mark: the box's ring XORed around the swatch, again on every pass the button stays
    // down, so it blinks while held; only a redraw of the strip takes it away.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const std::int32_t offset = at(y, x - 1);
            if (offset >= 0 && offset < picture_bytes) screen[offset] ^= box[6 * y + x];
        }
}
