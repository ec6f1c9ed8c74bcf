// PLACEHOLDER: not written yet; the commands below do nothing until they are.
#include "pixane.h"

void flipshape() {}
void move_shape() {}
void EraseOverflow() {}
void Animate() {}
