// The one-key read every question of the editor answers with.
#include "pixane.h"

int getkey() {
    const int ch = dos::getch();
    if (ch == 0) dos::getch();  // the scan code of a function or cursor key
    return ch;
}
