#pragma once
// Turns a frame into host pixels: 320 x 200 in graphics mode, 640 x 400 in text mode
// (80 x 25 cells of the 8 x 16 font), each pixel 0x00RRGGBB.

#include "pc/frame.h"
#include "pixels/pixels.h"

namespace pc {

void render(const Frame& frame, pixels::Image& out);

// The 16 colours of the text mode's attributes, as the mode 3 palette shows them.
pixels::Rgb text_colour(int index);

}  // namespace pc
