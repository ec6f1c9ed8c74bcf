#pragma once
// Module NUM: the digit counter demo. It loads ten digit objects from numb.std and counts from
// 0 to 2790 in steps of ten, a speaker click at every step.

#include <cstdio>

#include "../fshape.h"
#include "dos.h"

extern fshape fshp[10];
extern const dos::FarPtr screen;
extern std::FILE* in;

void fileread();
void calcnum();
