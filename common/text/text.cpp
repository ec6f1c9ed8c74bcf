#include "text/text.h"

#include <initializer_list>

#include "dos.h"

namespace {

void set_mode(std::uint16_t mode) {
    dos::REGS regs;
    regs.ax = mode;  // function 00h in AH
    dos::int86(0x10, regs, regs);
}

constexpr const char* help_lines[] = {
    "   C       - Copy Object\r\n",
    "   E       - Erase Object\r\n",
    "   F       - Flip Object\r\n",
    "   T       - Turn Object\r\n",
    "   +       - Move Forward one Object\r\n",
    "   -       - Move Backward One Object \r\n",
    "   PgUp    - Move Up One Row\r\n",
    "   PgDn    - Move Down One Row\r\n",
    "   S       - Save Data\r\n",
    "   L       - Load Data\r\n",
    "   Q       - Quit Program\r\n",
    "   V       - View All Objects \r\n",
    "   M       - Move the Object \r\n",
    "   U       - Undo Last Change\r\n",
    "   G       - Turn Grid On/Off\r\n",
    "   A       - Animate to and from an Object \r\n",
    "   F1      - Help Screen \r\n",
    "   F8      - Layout Screen \t\tUse M,K,J,I to Move\r\n",
    "   F2      - Copy Object to another Row and Object \r\n",
    "   F5      - Save Row (Cut / Copy / Paste ) For LOAD/SAVE \r\n",
    "ArrowKeys  - Move Object UP/DOWN/LEFT/RIGHT \r\n",
};

}  // namespace

std::span<const char* const> help_screen_lines() { return help_lines; }

void Init_Mode() {
    dos::printf("Initialize 320 x 200 256 Colours\n");
    set_mode(0x13);
}

void Close_Mode() {
    set_mode(0x03);
    dos::printf("Graphics Screen Closed Thank You\n");
    dos::printf("%s", text_closing_line);
}

void ptext() {
    dos::clrscr();
    dos::cprintf("\r\n");
    dos::textcolor(4);
    dos::cprintf("Pixane 97\r\n");
    dos::textcolor(7);
    for (const char* blank : {"  \r\n", "  \r\n", "   \r\n", "  \r\n", "  \r\n", "  \r\n"})
        dos::cprintf("%s", blank);
}

void helpscreen() {
    dos::clrscr();
    dos::textcolor(4);
    dos::cprintf("Help Screen\r\n");
    dos::textcolor(11);
    dos::cprintf("Keys \r\n");
    for (const char* line : help_lines) dos::cprintf("%s", line);
    dos::cprintf("\r\n");
    dos::cprintf("   Press Any Key for Draw ");
    // The key that leaves the help screen has no further effect: a function or cursor key
    // gives its scan code on a second read, which is taken here too.
    if (dos::getch() == 0) dos::getch();
}

void SyncToVerticalRetrace() {
    // Let a retrace in progress pass, then wait for the next one to begin.
    while (dos::inportb(0x3DA) & 8) {
    }
    while (!(dos::inportb(0x3DA) & 8)) {
    }
}
