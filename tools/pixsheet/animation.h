#pragma once
// The layout screen's background animation: in the top-left 20 x 11 block of the map, every cell
// that holds object 35, 36 or 37 moves on to the next of them at each pass of the layout loop
// (37 back to 35), and the window shows that block at its own place.

#include <vector>

#include "bank_files.h"
#include "layout_map.h"
#include "palette.h"

namespace pixsheet {

inline constexpr int window_columns = 20;
inline constexpr int window_rows = 11;
inline constexpr int first_frame_object = 35;
inline constexpr int last_frame_object = 37;

// One step over the block, as the editor makes it.
void advance_animation(LayoutMap& map);
// How many cells of the block take part; each costs the pass 5 milliseconds.
int animated_cells(const LayoutMap& map);

// The window's pictures (320 x 176), from the map as it is to the last one before the cycle
// comes round again: three when any cell takes part, else one.
std::vector<IndexedImage> animation_frames(const LayoutMap& map, const Bank& bank);

// How long one pass of the layout loop lasts while the animation runs, in milliseconds: the
// cursor's 5 ms pause, then a wait for the next retrace and one more retrace, with 5 ms for each
// animated cell before the pause. The display runs at the VGA's 70.086 Hz.
double pass_ms(int animated);

}  // namespace pixsheet
