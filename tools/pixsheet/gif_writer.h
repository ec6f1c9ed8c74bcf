#pragma once
// Animated GIF files through giflib.

#include <filesystem>
#include <span>
#include <string>

#include "palette.h"

namespace pixsheet {

// All frames the same size, shown `delay_cs` hundredths of a second each, looping for ever
// (one frame: a still picture). The global colour table is the palette. With vga_aspect the
// screen descriptor gives the pixels mode 0x13's 5:6 shape, as near as GIF's byte allows.
// Written to the open descriptor `to`, which stays open. Returns an error text, empty on success.
std::string write_gif(int to, std::span<const IndexedImage> frames, const Palette& palette, int delay_cs,
                      bool vga_aspect);

}  // namespace pixsheet
