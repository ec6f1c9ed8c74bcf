#pragma once
// Module ANIM: the scrolling tile demo. It loads mirx1.std, draws a fixed tile screen from
// three of its objects and keeps the bottom band creeping right, a pixel per frame, until a key.

#include <cstdint>
#include <cstdio>

#include "../fshape.h"
#include "dos.h"

extern fshape fshp[100];
extern const dos::FarPtr scrn;    // draw_screen draws through this one
extern const dos::FarPtr screen;  // copyfromltor through this one
extern std::FILE* in;

void fileread();
void draw_screen();
void copyfromltor();
void copypage();
