// The object bank: one far block of 100 records, reached through the row table.
#include <cstring>

#include "pixane.h"

void initarray() {
    p = static_cast<fshape*>(dos::farmalloc(bank_bytes));
    if (p == nullptr) {
        dos::printf("Could Not Allocate Memory for Objects\n");
        dos::exit(1);
    }
    std::memset(p, 0, bank_bytes);
    st1 = p;
    for (int r = 0; r < 10; ++r) {
        for (int s = 0; s < 10; ++s) {
            pointslot(r, s);  // the record p has reached: block start + (r*10 + s) * 272
            ++p;
            animobjects[r].posx = 100;
            animobjects[r].posy = 100;
        }
    }
    for (int i = 0; i < 10; ++i) savedarea[i].used = 0;
    // Only the rows the layout screen shows start empty; rows 50..99 keep their 0.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y) layarr[x][y] = -1;
    notekept();
}

void ClearData() {
    for (int r = 0; r < 10; ++r)
        for (int s = 0; s < 10; ++s) std::memset(objrec(r, s).shp, 0, 256);
}
