// PLACEHOLDER: not written yet; the commands below do nothing until they are.
#include "pixane.h"

int filewrite2() { return 1; }
int fileread2() { return 1; }
