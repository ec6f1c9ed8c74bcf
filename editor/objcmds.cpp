// PLACEHOLDER: not written yet; the commands below do nothing until they are.
#include "pixane.h"

void copyshape() {}
void copyshapeRC() {}
void EraseObject() {}
void UndoLastChange() {}
