#pragma once
// The editor's module-level state and functions, shared by all of its source files. The names
// are the editor's own from its DOS days; "int" there was 16 bits, hence std::int16_t.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "dos.h"

static_assert(std::endian::native == std::endian::little, "the data files are little-endian images");

// --- the object bank ------------------------------------------------------------------------

struct fshape {
    std::int16_t w, h, n, c;  // unused; 0 in every record the editor makes
    std::int16_t flag;        // 1: the object holds data
    std::int16_t rowflag;     // unused
    std::uint8_t shp[260];    // 16 x 16 pixels row by row, then 4 bytes that carry nothing
};
static_assert(sizeof(fshape) == 272);
static_assert(offsetof(fshape, flag) == 8 && offsetof(fshape, shp) == 12);

// A far pointer as the row table stored it: offset word, then segment word. The editor keeps
// the record's offset from the start of the object block here, with segment 0.
struct farref {
    std::uint16_t off;
    std::uint16_t seg;
};

struct animrow {
    std::uint8_t reserved1[10];
    std::int16_t posx, posy;
    std::uint8_t reserved2[8];
    std::int16_t objcount;
    std::uint8_t reserved3[2];
    farref obj[10];
};
static_assert(sizeof(animrow) == 66);
static_assert(offsetof(animrow, posx) == 10 && offsetof(animrow, posy) == 12 &&
              offsetof(animrow, objcount) == 22 && offsetof(animrow, obj) == 26);

struct cliprec {
    std::int16_t used;
    std::uint8_t pix[256];
};
static_assert(sizeof(cliprec) == 258);

inline constexpr std::size_t bank_bytes = 100 * sizeof(fshape);  // 27200

extern fshape* st1;  // the object block, from initarray until exit
extern fshape* p;    // the cursor initarray builds the row table with
extern animrow animobjects[10];
extern std::int16_t layarr[100][100];  // [x][y]; -1 empty
extern std::int16_t savedobjects[20][10];
extern cliprec savedarea[20];
extern std::int16_t memflag;
extern std::uint8_t undoarea[260];

// The record a row-table slot designates. Slots always point into the block (initarray and
// the load make them so), but a slot is only trusted as far as the block goes.
fshape& objrec(int row, int position);
// Points slot (row, position) at its own record of the block.
void pointslot(int row, int position);

// --- the screen -----------------------------------------------------------------------------

extern const dos::FarPtr screen;
extern std::uint8_t* savearea;  // the cursor's save-under block, 350 bytes
extern const std::uint8_t box[36];  // the 6 x 6 cursor bitmap (module DATA)

// --- shared state ---------------------------------------------------------------------------

extern std::int16_t sp, rw, j, ext, lso, chkdrw, layout;
extern std::int16_t ga, gb, gc, gd, sval, txy, stx, sty;
extern std::int16_t xm, ym, button, acxm, acym;
extern std::uint16_t val;  // a frame-buffer offset
extern std::int16_t rc, hc, lc;
extern std::int32_t oc, toc, vc;
extern std::int16_t saveblk, saverw;
extern std::int16_t lox, loy, scrollx, animscreen;
extern std::int16_t obj1s, obj1e, newobj;
extern std::int16_t wcshown;  // 1: the working copy on the screen is the current object (main loop, quit question)
extern std::int16_t boxup;    // 1: the cursor box is on the screen, savearea holds what it covers

// --- functions ------------------------------------------------------------------------------

// main loop and input
int Get_Mouse(int reset);
void Calc_Coords();
void Init_Screen();
void quitprog();

// object bank
void initarray();
void ClearData();

// editing canvas
void PutColor();
void DrawGrid();
void BoxImage();
void CutImage();
void RestoreBack();
void PutImage();
void Check_Draw();
void Check_Color();
void SaveLastImage();
void BigBox(int row, int position);
void BigBox0(int row, int position);

// working copy and navigation
void nextshape(int row, int object);
void placeshape(int row, int object);
void Draw_Data_to_Grid(int row, int object);
void clearshape();
void cleargrid();
void draw_screen(int row, int object);

// object commands and transforms
void copyshape();
void copyshapeRC();
void EraseObject();
void UndoLastChange();
void flipshape();
void move_shape();
void EraseOverflow();
void Animate();

// files and row clipboard
int filewrite2();
int fileread2();
void SaveRow();

// the rescue set, kept when the editor is stopped from outside (rescue.cpp)
void rescue();

// layout screen
void layout_screen();
void Current_Screen();
void Check_Select();
void AnimateBackground();
void AnimObject(int y, int x);
