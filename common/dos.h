#pragma once
// The DOS, BIOS and C library services that the programs were written against, provided by the
// emulated PC. This is the only header of the platform that program code includes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dos {

// The program's entry point, which each program defines; its result is the exit status.
int program_main();

// Ends the program at once with this exit status.
[[noreturn]] void exit(int status);

// --- being told to stop ----------------------------------------------------------------------

// What a program does when it is ended from outside, as the Ctrl-Break handler a DOS program
// hooks in: the host was told to stop (a terminal's Ctrl+C, a logout, a kill) or a fault reached
// the program's top. It runs once, before the program ends, and must not wait for input or time
// (the program does not run on). nullptr: nothing to do, the program just ends.
using stop_handler = void (*)();
void set_stop_handler(stop_handler handler);

// Whether the program holds work that nothing has kept yet (an editor with changes since its last
// save or load), for a host that can ask its user before it lets the program go (a page being
// left). Asked from inside the host's calls, while the program waits or polls: it changes
// nothing and does not wait. nullptr: the program never holds any.
using unsaved_query = bool (*)();
void set_unsaved_query(unsaved_query query);
// What the stop handler would keep if the program were stopped now, made without keeping it and
// without changing the program, for a host that may be ended with no word at all (a page the
// browser discards) and so keeps a copy of it as it goes: each file's extension and its bytes,
// none when the handler would keep nothing. Asked as the unsaved query is.
struct HeldFile {
    const char* extension;
    std::vector<std::uint8_t> bytes;
};
using held_work = std::vector<HeldFile> (*)();
void set_held_work(held_work make);
// --- the keys each screen takes --------------------------------------------------------------

// For a host that shows the keys to press (a page on a touch screen): the program's screens, each
// with the keys it takes there in groups as the user meets them, and a query that tells which one
// stands now. A key is the word BIOS function 00h gives for it, or a character alone (scan code 0)
// where only the character counts, as for an answer read with getch. A meaning of nullptr: what
// the program's help screen says of the key, if it says anything.
struct ShownKey {
    std::uint16_t word;
    const char* meaning = nullptr;
};
struct ShownKeys {
    const char* title;
    std::span<const ShownKey> keys;
};
// A part of the picture a finger works in cell by cell (the editor's grid, its colours), which a
// page zooms onto: columns x rows cells of pitch pixels square, the first from (column, line).
struct PictureCells {
    const char* name;
    int column, line, pitch, columns, rows;
};
struct KeyScreen {
    const char* name;
    std::span<const ShownKeys> groups;
    bool any_key = false;  // every key does the same here, and the mouse is not read
    std::span<const PictureCells> cells = {};
};
// Each program's screens; the first stands while no query is registered. The web build prints
// them for its page.
std::span<const KeyScreen> key_screens();
// Which screen stands now, as an index into key_screens(). Registered as the stop handler is, and
// asked by the host from inside its calls: it only reads the program's state. nullptr: the first.
using key_screen_query = std::size_t (*)();
void set_key_screen_query(key_screen_query query);

// --- memory and ports -----------------------------------------------------------------------

// A far pointer into the real-mode address space. Only the VGA window (A000:0000, 64000 bytes
// shown) is backed; anything else reads 0 and takes no writes.
class FarPtr;

class FarByte {
public:
    FarByte(std::uint32_t linear) : linear_(linear) {}
    operator std::uint8_t() const;
    FarByte& operator=(std::uint8_t v);
    FarByte& operator=(const FarByte& other) { return *this = static_cast<std::uint8_t>(other); }
    FarByte& operator^=(std::uint8_t v) { return *this = static_cast<std::uint8_t>(*this ^ v); }

private:
    std::uint32_t linear_;
};

class FarPtr {
public:
    constexpr FarPtr(std::uint16_t segment, std::uint16_t offset)
        : linear_(std::uint32_t{segment} * 16 + offset) {}
    // Offsets past 64 KiB are taken as they are: they land outside the picture, not wrapped.
    FarByte operator[](std::int64_t index) const {
        return FarByte(index < 0 ? 0xFFFFFFFFu : linear_ + static_cast<std::uint32_t>(index));
    }

private:
    std::uint32_t linear_;
};

constexpr FarPtr MK_FP(std::uint16_t segment, std::uint16_t offset) { return {segment, offset}; }

std::uint8_t inportb(std::uint16_t port);

// far heap
void* farmalloc(std::size_t bytes);
void farfree(void* block);

// --- interrupts -----------------------------------------------------------------------------

struct REGS {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    std::uint8_t ah() const { return ax >> 8; }
    std::uint8_t al() const { return ax & 0xFF; }
};
// INT 10h (video: function 00h set mode), INT 16h (keyboard: 00h, 01h), INT 33h (mouse: 0, 3).
void int86(int interrupt, const REGS& in, REGS& out);

// --- keyboard and console (conio, bios) ----------------------------------------------------

int bioskey(int command);  // 0: wait for and take the key word; 1: the waiting word, or 0
int kbhit();
int getch();
void gotoxy(int column, int row);
void clrscr();
void textcolor(int colour);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- standard streams -----------------------------------------------------------------------

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));   // stdout
int eprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));  // stderr

// fflush(stdin) followed by scanf("%<max>s"): one word of standard input, read from the
// console with echo. Returns false when the user pressed Esc at the line input instead.
void discard_input();
bool scan_word(char* out, std::size_t max_chars);

// --- speaker and time -----------------------------------------------------------------------

void sound(unsigned hz);
void nosound();
void delay(unsigned milliseconds);

}  // namespace dos
