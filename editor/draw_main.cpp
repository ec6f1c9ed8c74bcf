// Module DRAW: the editor's start-up, its main loop with the key table, and the exit.
#include <array>
#include <iterator>

#include "pixane.h"
#include "text/text.h"

namespace {

// The four transfers that the key table runs around the commands.
void store() { nextshape(rw, sp); }
void load() { placeshape(rw, sp); }
void regrid() { Draw_Data_to_Grid(rw, sp); }
void blank() {
    clearshape();
    cleargrid();
}

void version_line() {
    dos::gotoxy(1, 5);
    dos::printf("Version 1.0   F1 - Help ");
}

void take_key() {
    rc = static_cast<std::int16_t>(dos::bioskey(0));
    hc = static_cast<std::int16_t>((rc >> 8) & 0xFF);
    lc = static_cast<std::int16_t>(rc & 0xFF);
}

void shift_sequence() {
    EraseOverflow();
    move_shape();
    store();
    EraseOverflow();
    load();
    regrid();
}

void help() {
    store();
    Close_Mode();
    helpscreen();
    Init_Mode();
    load();
    regrid();
    PutColor();
    DrawGrid();
    version_line();
}

void layout() {
    store();
    saveblk = sp;
    saverw = rw;
    layout_screen();
    sp = saveblk;
    rw = saverw;
    load();
    regrid();
}

void row_up() {
    store();
    blank();
    sp = 0;
    --rw;
    load();
    regrid();
}

void row_down() {
    store();
    blank();
    // Counts the row once more when painting has filled an empty object since the last count.
    if (objrec(rw, sp).flag == 1 && chkdrw == 1) {
        ++animobjects[rw].objcount;
        chkdrw = 0;
    }
    ++rw;
    sp = 0;
    load();
    regrid();
}

void object_step(int by) {
    store();
    sp = static_cast<std::int16_t>(sp + by);
    blank();
    load();
    regrid();
}

// A row fires when the scan code and the character code both match and its condition holds;
// a capital letter or the main keyboard's + and - match no row.
struct KeyCommand {
    std::uint8_t scan;
    std::uint8_t character;
    bool (*when)();  // nullptr: always
    void (*action)();
    // The command asks its questions over the editor's screen, the working copy untouched until
    // they are answered: while it waits, the working copy is still the object being edited, and
    // a rescue stores it (wcshown). The commands that wait with something else in its place (the
    // help, the layout screen, the view of all objects, the preview) store it before they do.
    bool asks_over_copy = false;
    Asks asks = Asks::nothing;  // what it waits for while it runs
};

constexpr KeyCommand key_table[] = {
    {0x01, 0x1B, nullptr, [] { ext = 0; quitprog(); }, true, Asks::quit},                // Esc
    {0x3B, 0x00, nullptr, help, false, Asks::any_key},                                     // F1
    {0x3C, 0x00, nullptr, [] { store(); copyshapeRC(); }, true, Asks::digits},             // F2
    {0x3F, 0x00, nullptr, SaveRow, true, Asks::digits},                                    // F5
    {0x48, 0x00, nullptr, [] { oc -= 320; shift_sequence(); }},                            // Up
    {0x50, 0x00, nullptr, [] { oc += 320; shift_sequence(); }},                            // Down
    {0x4D, 0x00, nullptr, [] { oc += 1; shift_sequence(); }},                              // Right
    {0x4B, 0x00, nullptr, [] { oc -= 1; shift_sequence(); }},                              // Left
    {0x16, 0x75, nullptr, [] { clearshape(); UndoLastChange(); store(); regrid(); }},      // u
    {0x1E, 0x61, nullptr, [] { store(); Animate(); }, false, Asks::digits},                // a
    {0x22, 0x67, nullptr, DrawGrid},                                                       // g
    {0x42, 0x00, nullptr, layout},                                                         // F8
    {0x2E, 0x63, nullptr, copyshape, true, Asks::digits},                                  // c
    {0x12, 0x65, nullptr, EraseObject},                                                    // e
    {0x21, 0x66, nullptr, [] { store(); flipshape(); store(); regrid(); }, true, Asks::flip},  // f
    {0x49, 0x00, [] { return rw > 0; }, row_up},                                           // PgUp
    {0x51, 0x00, [] { return rw < 9; }, row_down},                                         // PgDn
    {0x2F, 0x76, nullptr, [] { store(); draw_screen(rw, sp); }, false, Asks::any_key},     // v
    {0x1F, 0x73, nullptr, [] { filewrite2(); }, true, Asks::name},                         // s
    {0x26, 0x6C, nullptr, [] { fileread2(); sp = 0; rw = 0; load(); regrid(); }, true, Asks::name},  // l
    {0x4A, 0x2D, [] { return sp > 0; }, [] { object_step(-1); }},                          // keypad -
    {0x4E, 0x2B, [] { return sp < 9; }, [] { object_step(+1); }},                          // keypad +
};

}  // namespace

std::span<const std::uint16_t> key_table_words() {
    static const auto words = [] {
        std::array<std::uint16_t, std::size(key_table)> w{};
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = static_cast<std::uint16_t>(key_table[i].scan << 8 | key_table[i].character);
        return w;
    }();
    return words;
}

namespace {

void dispatch() {
    for (const KeyCommand& row : key_table) {
        if (hc != row.scan || lc != row.character) continue;
        if (row.when != nullptr && !row.when()) continue;
        wcshown = row.asks_over_copy ? 1 : 0;
        asking = row.asks;
        row.action();
        asking = Asks::nothing;
        wcshown = 1;
        break;
    }
    hc = 0;
    lc = 0;
}

void status_lines() {
    dos::gotoxy(stx, sty);
    dos::printf("Sp:%d", sp);
    dos::gotoxy(stx, sty + 1);
    dos::printf("Rw:%d", rw);
    dos::gotoxy(stx, sty + 2);
    dos::printf("fg:%d", objrec(rw, sp).flag);
}

}  // namespace

int Get_Mouse(int reset) {
    dos::REGS regs;
    if (reset != 0) {
        regs.ax = 0;
        dos::int86(0x33, regs, regs);
        return regs.ax;
    }
    regs.ax = 3;
    dos::int86(0x33, regs, regs);
    xm = static_cast<std::int16_t>(regs.cx);
    ym = static_cast<std::int16_t>(regs.dx);
    button = static_cast<std::int16_t>(regs.bx & 7);
    return 0;
}

void Calc_Coords() {
    // 16-bit arithmetic as the editor always did it; val keeps the offset's 16 bits.
    xm = static_cast<std::int16_t>(xm / 2);
    acxm = static_cast<std::int16_t>(xm / sval);
    acym = static_cast<std::int16_t>(ym / sval);
    xm = static_cast<std::int16_t>(acxm * sval + screen_map::snap_inset);
    ym = static_cast<std::int16_t>(acym * sval);
    val = static_cast<std::uint16_t>(ym * 320 + xm);
}

void Init_Screen() {
    savearea = static_cast<std::uint8_t*>(dos::farmalloc(350));
    if (savearea == nullptr) {
        dos::printf("Not enough memory to allocate buffer\n");
        dos::exit(1);
    }
}

void quitprog() {
    dos::gotoxy(2, 25);
    dos::printf("Are You Sure?(Y/N)");
    // Only the lower-case answers count; every other key is taken and ignored.
    while (ext == 0) {
        if (dos::bioskey(1) == 0) continue;
        take_key();
        if (static_cast<std::uint16_t>(rc) == quit_yes) {
            ext = 256;
            dos::printf("Exit\n");
        }
        if (static_cast<std::uint16_t>(rc) == quit_no) {
            ext = 1;
            dos::gotoxy(2, 25);
            dos::printf("                   ");
            hc = 0;
            lc = 0;
        }
    }
    hc = 0;
    lc = 0;
}

int dos::program_main() {
    dos::set_stop_handler(rescue);
    dos::set_unsaved_query(unsaved);
    dos::set_held_work(heldwork);
    ptext();
    getkey();
    // Past the banner, which any key leaves (the first of the screens), the screens follow the
    // commands.
    dos::set_key_screen_query(key_screen_now);
    Init_Mode();
    Init_Screen();
    initarray();
    PutColor();
    DrawGrid();
    BoxImage();  // at val 0, over the first swatch until the strip is next drawn
    version_line();
    if (Get_Mouse(1) == 0) {
        dos::printf("No Mouse Driver Present - Please Load Mouse Driver\n");
        dos::exit(1);
    }

    wcshown = 1;
    while (ext != 256) {
        Get_Mouse(0);
        Calc_Coords();
        Check_Draw();
        Check_Color();
        status_lines();
        if (dos::bioskey(1) == 0) continue;
        take_key();
        dispatch();
    }

    // The user chose to leave: from here on a stop keeps nothing, as the end itself keeps nothing.
    dos::set_stop_handler(nullptr);
    dos::set_unsaved_query(nullptr);
    dos::set_held_work(nullptr);
    dos::set_key_screen_query(nullptr);
    dos::farfree(st1);
    dos::farfree(savearea);
    Close_Mode();
    return 0;
}
