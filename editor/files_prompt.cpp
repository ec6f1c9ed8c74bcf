// The file name prompt of S and L.
#include "files.h"
#include "pixane.h"

namespace {
constexpr int prompt_row = 22;
}

bool ask_filename(char (&name)[name_chars + 1], int blank_width) {
    dos::gotoxy(1, prompt_row);
    dos::printf("Please enter Filename: ");
    // Whatever the last prompt left unread (the tail of a long name) is not this name.
    dos::discard_input();
    if (dos::scan_word(name, name_chars)) return true;
    // DOS gave no way out of this prompt; Esc now abandons the command.
    blank_prompt(blank_width);
    return false;
}

void blank_prompt(int blank_width) {
    dos::gotoxy(1, prompt_row);
    dos::printf("%*s", blank_width, "");
}
