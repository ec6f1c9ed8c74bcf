// The row clipboard (F5): one press copies the used objects of a source row into savedarea,
// the next pastes them into the same positions of a destination row. memflag says which half
// comes next.
#include "pixane.h"

#include <algorithm>

namespace {

// One unechoed key as a row number: its character code minus that of '0'. A function or cursor
// key reads as 0, which lies outside 0..9.
int read_row() { return getkey() - '0'; }

bool is_row(int row) { return row >= 0 && row <= 9; }

void copy_row() {
    dos::gotoxy(1, txy);
    dos::printf("Source :");
    const int source = read_row();
    if (!is_row(source)) {
        dos::printf("Object out of Row Range");
        return;
    }
    for (int i = 0; i < 10; ++i) savedarea[i].used = 0;
    for (int i = 0; i < 10; ++i) {
        const fshape& object = objrec(source, i);
        if (object.flag != 1) continue;
        std::copy_n(object.shp, sizeof savedarea[i].pix, savedarea[i].pix);
        savedarea[i].used = 1;
    }
    memflag = 1;
}

void paste_row() {
    // Every paste attempt, good or bad, uses up the copy.
    memflag = 0;
    dos::gotoxy(1, txy);
    dos::printf("Destin :");
    const int destination = read_row();
    if (!is_row(destination)) {
        dos::gotoxy(1, txy);
        dos::printf("Object destination out of Range");
        return;
    }
    for (int i = 0; i < 10; ++i) {
        if (savedarea[i].used != 1) continue;
        fshape& object = objrec(destination, i);
        std::copy_n(savedarea[i].pix, sizeof savedarea[i].pix, object.shp);
        object.flag = 1;
        animobjects[destination].objcount = 9;
    }
    // The working copy shows the record again, pasted or not: unstored strokes on it are gone.
    if (destination == rw) {
        placeshape(rw, sp);
        Draw_Data_to_Grid(rw, sp);
    }
}

}  // namespace

void SaveRow() {
    if (memflag == 0)
        copy_row();
    else
        paste_row();
}
