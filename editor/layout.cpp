// PLACEHOLDER: not written yet; the commands below do nothing until they are.
#include "pixane.h"

void layout_screen() {}
void Current_Screen() {}
void Check_Select() {}
void AnimateBackground() {}
void AnimObject(int, int) {}
