#pragma once
// The editor's module-level state and functions, shared by all of its source files. The names
// are the editor's own from its DOS days; "int" there was 16 bits, hence std::int16_t.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dos.h"
#include "screen_map.h"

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

extern fshape* st1;                        // the object block, from initarray until exit
extern fshape* p;                          // initarray's cursor while it builds the row table
extern animrow animobjects[10];            // the row table: a row's counter and its ten slots
extern std::int16_t layarr[100][100];      // the layout map, [x][y]; -1 empty (layout screen, l)
extern std::int16_t savedobjects[20][10];  // the layout animation's per-cell scratch, [x][y]
extern cliprec savedarea[20];              // the row clipboard's slots (F5; 0..9 used)
extern std::int16_t memflag;               // F5's next half: 0 copies a row, 1 pastes it
extern std::uint8_t undoarea[260];         // the snapshot u restores, taken at a stroke's start

// The record a row-table slot designates. Slots always point into the block (initarray and
// the load make them so), but a slot is only trusted as far as the block goes.
fshape& objrec(int row, int position);
// Points slot (row, position) at its own record of the block.
void pointslot(int row, int position);

// --- the screen -----------------------------------------------------------------------------

// Where the strip, the grid and the working copy lie: screen_map.h.

extern const dos::FarPtr screen;     // the frame buffer, A000:0000
extern std::uint8_t* savearea;       // the cursor's save-under block, 350 bytes (Init_Screen)
inline constexpr int save_side = 18;  // savearea holds an 18 x 18 block from val (the box, the layout cursor)
extern const std::uint8_t box[36];   // the 6 x 6 cursor bitmap (module DATA)

// --- shared state ---------------------------------------------------------------------------

extern std::int16_t sp;       // current object within the row, 0..9 (+/- keys, l, F8)
extern std::int16_t rw;       // current row, 0..9 (PgUp, PgDn, l, F8)
extern std::int16_t j;        // drawing colour; its low byte paints (Check_Color)
extern std::int16_t ext;      // quit state: 0 asking, 1 after n, 256 after y (Esc, quitprog)
extern std::int16_t lso;      // 1 once the stroke's undo snapshot is taken (Check_Draw)
extern std::int16_t chkdrw;   // 1 after painting filled an empty object; PgDn consumes it
extern std::int16_t layout;   // 1 while the layout screen runs (layout_screen)
extern std::int16_t ga;       // paint bound: snapped x >= ga (layout_screen sets 0, restores 47)
extern std::int16_t gb;       // paint bound: snapped y >= gb (0 on the layout screen, else 61)
extern std::int16_t gc;       // paint bound: snapped y <= gc (159 on the layout screen, else 144)
extern std::int16_t gd;       // paint bound: snapped x <= gd (319 on the layout screen, else 126)
extern std::int16_t sval;     // cell pitch of Calc_Coords: 5, or 16 on the layout screen
extern std::int16_t txy;      // prompt row of the object commands, 24; also DrawGrid's XOR colour
extern std::int16_t stx;      // text column of the status lines, 30; never changes
extern std::int16_t sty;      // text row of the first status line, 4; never changes
extern std::int16_t xm;       // mouse x as read, then the snapped x of the cell (Get_Mouse)
extern std::int16_t ym;       // mouse y as read, then the snapped y of the cell
extern std::int16_t button;   // buttons of the last poll: 1 left, 2 right, 0 none (Get_Mouse)
extern std::int16_t acxm;     // column of the cell under the mouse, in sval steps (Calc_Coords)
extern std::int16_t acym;     // row of the cell under the mouse (Calc_Coords)
extern std::uint16_t val;     // frame-buffer offset of the snapped position (Calc_Coords)
extern std::int16_t rc;       // the last key word read: scan code high, character low
extern std::int16_t hc;       // the last key's scan code; cleared after every key
extern std::int16_t lc;       // the last key's character code; cleared after every key
extern std::int32_t oc;       // where move_shape draws; toc but inside an arrow-key shift
extern std::int32_t toc;      // the working copy's home, screen_map::working_copy; never changes
extern std::int32_t vc;       // top-left of the 18 x 18 box EraseOverflow clears; never changes
extern std::int16_t saveblk;  // sp kept across the layout screen (F8)
extern std::int16_t saverw;   // rw kept across the layout screen (F8)
extern std::int16_t lox;      // map column shown first in the layout window, 0..80 (j, k)
extern std::int16_t loy;      // map row shown first in the layout window, 0..39 (i, m)
extern std::int16_t scrollx;  // pixel shift of the layout window's redraw; always 0
extern std::int16_t animscreen;  // 1 while the layout background animates (a on the layout screen)
extern std::int16_t obj1s;    // first frame of the background animation, object 35; fixed
extern std::int16_t obj1e;    // last frame of the background animation, object 37; fixed
extern std::int16_t newobj;   // the value the animation gives the cell in hand (AnimObject draws it)
extern std::int16_t wcshown;  // 1: the working copy on the screen is the current object (main loop, the questions over it)
extern std::int16_t boxup;    // 1: the cursor box is on the screen, savearea holds what it covers
extern fshape keptbank[100];          // the bank as the last save or load left it (initarray: as it starts)
extern std::int16_t keptmap[100][100];  // layarr then, [x][y]
// What a command of the key table waits for while it runs: the keys a page shows for it.
enum class Asks : std::uint8_t { nothing, any_key, quit, digits, flip, name };
extern Asks asking;           // what the command the main loop runs waits for; nothing between commands

// Every variable above, by name and place, listed once beside their definitions, for whoever
// must save and restore the editor's whole state (the tests that run it many times in one
// process). A variable added above belongs on this list too.
struct module_variable {
    const char* name;
    void* at;
    std::size_t bytes;
};
std::span<const module_variable> module_state();

// --- functions ------------------------------------------------------------------------------

// The key words (scan code high, character low) of the main loop's key table, in its order; the
// documentation is checked against them.
std::span<const std::uint16_t> key_table_words();
// The words that answer the quit question: y and n, lower case only.
inline constexpr std::uint16_t quit_yes = 0x1579;
inline constexpr std::uint16_t quit_no = 0x316E;
// Which of the editor's dos::key_screens() stands now (key_screens.cpp).
std::size_t key_screen_now();

// main loop and input
int Get_Mouse(int reset);
// One unechoed key, taken whole: a function or cursor key gives 0 (its character code) and its
// scan code is taken with it, so that one press never answers two questions.
int getkey();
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

// the rescue set, kept when the editor is stopped from outside; the stop handler (rescue.cpp);
// heldwork() makes its four files as the handler would write them now, changing nothing, for a
// host that keeps a copy as the user goes
void rescue();
std::vector<dos::HeldFile> heldwork();

// work not kept by any save (unsaved.cpp): notekept() takes the bank and the map as kept (start-up,
// a save, a load); unsaved() tells whether an object, the one being edited included, or a map
// cell differs from them, the query a page asks before it is left
void notekept();
bool unsaved();
// pixel (r, c) of the working copy as it is under the cursor box, if the box is up
std::uint8_t copy_pixel(int r, int c);

// layout screen
void layout_screen();
void Current_Screen();
void Check_Select();
void AnimateBackground();
void AnimObject(int y, int x);
