// The editor's module-level state with its initial values.
#include "pixane.h"

#include "text/text.h"

// Holds the editor's shared globals and the two functions that tie animation slots to object
// records. A slot stores a byte offset into the bank at st1 rather than a pointer; pointslot
// writes that offset and objrec turns it back into a record. module_state lists the variables by
// name, address and size, so a reader of the list sees live values.
const char text_closing_line[] = "Thank You For Using PIXANE\n";

// Null until the bank exists; rescue() and unsaved() test for that before they call objrec.
fshape* st1 = nullptr;
fshape* p = nullptr;
animrow animobjects[10];
// Starts all 0, yet map_untouched() expects -1 where y is below 50, so start-up has to fill those
// cells.
std::int16_t layarr[100][100];
std::int16_t savedobjects[20][10];
cliprec savedarea[20];
std::int16_t memflag = 0;
std::uint8_t undoarea[260];

const dos::FarPtr screen = dos::MK_FP(0xA000, 0);
std::uint8_t* savearea = nullptr;

std::int16_t sp = 0, rw = 0, j = 2, ext = 0, lso = 0, chkdrw = 0, layout = 0;
std::int16_t ga = 47, gb = 61, gc = 144, gd = 126, sval = screen_map::cell_pitch, txy = 24, stx = 30, sty = 4;
std::int16_t xm = 0, ym = 0, button = 0, acxm = 0, acym = 0;
std::uint16_t val = 0;
std::int16_t rc = 0, hc = 0, lc = 0;
// vc is one line up and one pixel left of the working copy, 36430 - 321 = 36109, the corner of the
// 18 x 18 block EraseOverflow blanks.
std::int32_t oc = screen_map::working_copy, toc = screen_map::working_copy, vc = screen_map::working_copy - 320 - 1;
std::int16_t saveblk = 0, saverw = 0;
std::int16_t lox = 0, loy = 0, scrollx = 0, animscreen = 0;
std::int16_t obj1s = 35, obj1e = 37, newobj = 0;
Asks asking = Asks::nothing;

namespace {
template <class T>
constexpr module_variable variable(const char* name, T& v) {
    // For an array this is its full size, 20000 bytes for layarr; for st1 or savearea it covers
    // the pointer alone, not the memory behind it.
    return {name, &v, sizeof v};
}
}  // namespace

std::span<const module_variable> module_state() {
    static const module_variable all[] = {
        variable("st1", st1),       variable("p", p),
        variable("animobjects", animobjects), variable("layarr", layarr),
        variable("savedobjects", savedobjects), variable("savedarea", savedarea),
        variable("memflag", memflag), variable("undoarea", undoarea),
        variable("savearea", savearea),
        variable("sp", sp),         variable("rw", rw),         variable("j", j),
        variable("ext", ext),       variable("lso", lso),       variable("chkdrw", chkdrw),
        variable("layout", layout), variable("ga", ga),         variable("gb", gb),
        variable("gc", gc),         variable("gd", gd),         variable("sval", sval),
        variable("txy", txy),       variable("stx", stx),       variable("sty", sty),
        variable("xm", xm),         variable("ym", ym),         variable("button", button),
        variable("acxm", acxm),     variable("acym", acym),     variable("val", val),
        variable("rc", rc),         variable("hc", hc),         variable("lc", lc),
        variable("oc", oc),         variable("toc", toc),       variable("vc", vc),
        variable("saveblk", saveblk), variable("saverw", saverw),
        variable("lox", lox),       variable("loy", loy),       variable("scrollx", scrollx),
        variable("animscreen", animscreen),
        variable("obj1s", obj1s),   variable("obj1e", obj1e),   variable("newobj", newobj),
        variable("wcshown", wcshown), variable("boxup", boxup),
        variable("keptbank", keptbank), variable("keptmap", keptmap),
        variable("asking", asking),
    };
    return all;
}

fshape& objrec(int row, int position) {
    const std::uint16_t off = animobjects[row].obj[position].off;
    // The division drops any remainder, and an offset outside the bank yields record 0. Neither
    // st1 nor the indices are checked here.
    return st1[off < bank_bytes ? off / sizeof(fshape) : 0];
}

void pointslot(int row, int position) {
    // Row 2, position 4 gives 24 * 272 = 6528; the last slot gives 26928, which still fits 16
    // bits.
    animobjects[row].obj[position] = {static_cast<std::uint16_t>((row * 10 + position) * sizeof(fshape)), 0};
}
