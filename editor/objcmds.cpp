// The object commands: copy in the row (c), copy across rows (F2), erase (e) and undo (u).
#include <cstdint>
#include <cstring>

#include "pixane.h"

namespace {

constexpr int copy_unit = 259;            // the pixels and the three bytes after them

// A question's answer: one unechoed key, its character code counted from the digit zero.
// Anything outside 0..9 is out of range; a function or cursor key counts as one key.
std::int16_t answer() { return static_cast<std::int16_t>(getkey() - 48); }

bool in_range(std::int16_t value) { return value >= 0 && value <= 9; }

void prompt(const char* text) {
    dos::gotoxy(1, txy);
    dos::printf("%s", text);
}

// Copies one object onto another place. An object holding data is never overwritten, not even
// by itself; the source is taken as it is, empty or not.
void copy_object(int srow, int sobj, int drow, int dobj) {
    fshape& dest = objrec(drow, dobj);
    if (dest.flag == 1) {
        prompt("Destination Contains Data");
        return;
    }
    // memmove: source and destination may be the same record.
    std::memmove(dest.shp, objrec(srow, sobj).shp, copy_unit);
    dest.flag = 1;
    ++animobjects[drow].objcount;
    // The current object may be the one just written; show its record either way.
    placeshape(rw, sp);
    Draw_Data_to_Grid(rw, sp);
}

}  // namespace

void copyshape() {
    prompt("Source :");
    const std::int16_t source = answer();
    if (!in_range(source)) {
        dos::printf("Object out of Row Range");
        return;
    }
    prompt("Destin :");
    const std::int16_t destin = answer();
    if (!in_range(destin)) {
        prompt("Object destination out of Range");
        return;
    }
    copy_object(rw, source, rw, destin);
}

void copyshapeRC() {
    prompt("Source Object  :");
    const std::int16_t sobj = answer();
    if (!in_range(sobj)) {
        dos::printf("Object out of Row Range");
        return;
    }
    prompt("Source Row :");
    const std::int16_t srow = answer();
    if (!in_range(srow)) {
        dos::printf("Source Row out of Row Range");
        return;
    }
    prompt("Destin Object:");
    const std::int16_t dobj = answer();
    if (!in_range(dobj)) {
        prompt("Object destination out of Range");
        return;
    }
    prompt("Destin Row:");
    const std::int16_t drow = answer();
    if (!in_range(drow)) {
        prompt("Object destination out of Range");
        return;
    }
    copy_object(srow, sobj, drow, dobj);
}

void EraseObject() {
    clearshape();
    cleargrid();
    fshape& cur = objrec(rw, sp);
    if (animobjects[rw].objcount > 0 && cur.flag != 0) --animobjects[rw].objcount;
    cur.flag = 0;
    nextshape(rw, sp);
}

// Puts the snapshot of the latest stroke back into the working copy; the main loop stores it
// and redraws the grid. The snapshot stays, so u gives the same image every time.
void UndoLastChange() {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) screen[screen_map::working_copy + 320 * r + c] = undoarea[16 * r + c];
}
