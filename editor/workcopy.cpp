// The working copy and the zoomed grid: the current object lives on the screen while it is
// edited and reaches its record only when it is stored.
#include "pixane.h"

namespace {

using screen_map::cell_pitch;

// Zoomed-grid cell (r, c): 4 x 4 pixels.
void fill_cell(int r, int c, std::uint8_t colour) {
    const std::int32_t base = screen_map::grid_cells + 320 * cell_pitch * r + cell_pitch * c;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) screen[base + 320 * y + x] = colour;
}

void clear_picture() {
    for (std::int32_t offset = 0; offset < 64000; ++offset) screen[offset] = 0;
}

void version_line() {
    dos::gotoxy(1, 5);
    dos::printf("Version 1.0   F1 - Help ");
}

}  // namespace

void nextshape(int row, int object) {
    fshape& record = objrec(row, object);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) record.shp[16 * r + c] = screen[screen_map::working_copy + 320 * r + c];
}

void placeshape(int row, int object) {
    const fshape& record = objrec(row, object);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) screen[screen_map::working_copy + 320 * r + c] = record.shp[16 * r + c];
}

void Draw_Data_to_Grid(int row, int object) {
    const fshape& record = objrec(row, object);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) fill_cell(r, c, record.shp[16 * r + c]);
    version_line();
}

void clearshape() {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) screen[screen_map::working_copy + 320 * r + c] = 0;
}

void cleargrid() {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) fill_cell(r, c, 0);
}

void draw_screen(int row, int object) {
    clear_picture();
    // Each row's used objects stand side by side from the left; empty ones take no place.
    for (int R = 0; R < 10; ++R) {
        int n = 0;
        for (int S = 0; S < 10; ++S) {
            const fshape& record = objrec(R, S);
            if (record.flag != 1) continue;
            const std::int32_t base = 320 * 18 * R + 18 * n;
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c) screen[base + 320 * r + c] = record.shp[16 * r + c];
            ++n;
        }
    }
    dos::gotoxy(1, txy);
    dos::printf("Press Any Key to Return");
    getkey();

    clear_picture();
    placeshape(row, object);
    Draw_Data_to_Grid(row, object);
    PutColor();
    DrawGrid();
    dos::gotoxy(29, txy);
    dos::printf("F1 - Help ");
}
