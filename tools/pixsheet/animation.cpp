/*
 * Plays the object cycle on a copy of the map, so the caller's map stays as it was: a picture is
 * rendered, the block moves on one step, and so on until the pictures would repeat.
 */
#include "animation.h"

#include <cmath>

#include "pc/timing.h"
#include "tile_map.h"

namespace pixsheet {

namespace {

constexpr int frame_cycle = last_frame_object - first_frame_object + 1;  // 3
constexpr double cursor_pause_ms = 5;
constexpr double cell_wait_ms = 5;

bool takes_part(int v) { return v >= first_frame_object && v <= last_frame_object; }

}  // namespace

void advance_animation(LayoutMap& map) {
    for (int y = 0; y < window_rows; ++y)
        for (int x = 0; x < window_columns; ++x) {
            std::int16_t& cell = map.at(x, y);
            if (!takes_part(cell)) continue;
            cell = cell == last_frame_object ? first_frame_object : static_cast<std::int16_t>(cell + 1);
        }
}

int animated_cells(const LayoutMap& map) {
    int n = 0;
    for (int y = 0; y < window_rows; ++y)
        for (int x = 0; x < window_columns; ++x) n += takes_part(map.at(x, y)) ? 1 : 0;
    return n;
}

std::vector<IndexedImage> animation_frames(const LayoutMap& map, const Bank& bank) {
    std::vector<IndexedImage> frames;
    LayoutMap step = map;
    // Cells may start at different objects of the cycle, yet each is back at its own after three
    // steps, so three pictures close the loop.
    const int count = animated_cells(map) > 0 ? frame_cycle : 1;
    for (int i = 0; i < count; ++i) {
        frames.push_back(render_cells(step, bank, window_columns, window_rows));
        advance_animation(step);
    }
    return frames;
}

double pass_ms(int animated) {
    const double frame_ms = 1000.0 / pc::refresh_hz;
    const double before_retrace = cell_wait_ms * animated + cursor_pause_ms;
    // With 2 animated cells 15 ms pass first; at about 14.27 ms a frame that rounds up to 2
    // frames, and one more makes 3, about 42.8 ms.
    return (std::ceil(before_retrace / frame_ms) + 1) * frame_ms;
}

}  // namespace pixsheet
