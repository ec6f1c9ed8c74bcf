#pragma once
// What the editor's screen should hold, built up the way the editor draws it, and the editor's
// steps as these tests take them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/editor_steps.h"
#include "support/script.h"

namespace editor_testing {

// Where the mouse rests when a script does not move it: the driver's reset position, which
// snaps to column 161, line 100. The blinking cursor box there is left out of comparisons.
inline constexpr int rest_x = 161;
inline constexpr int rest_y = 100;

struct Picture {
    std::vector<std::uint8_t> px = std::vector<std::uint8_t>(64000, 0);

    std::uint8_t& at(int x, int y) { return px.at(static_cast<std::size_t>(y) * 320 + x); }
    void strip();                         // swatches 1..255
    void box(int x, int y);               // the 6 x 6 cursor box with its top-left at (x, y)
    void grid_lines();                    // XORed in with 24, as the editor does
    void cell(int r, int c, std::uint8_t colour);        // zoomed-grid cell
    void copy_pixel(int r, int c, std::uint8_t colour);  // working-copy pixel
    void object(int r, int c, std::uint8_t colour) {     // both of them
        cell(r, c, colour);
        copy_pixel(r, c, colour);
    }
    void text(int column, int row, std::string_view s);  // console text, 7 on 0

    // The editor screen with an empty current object, as start-up leaves it (with the box over
    // the first swatch) or as a full redraw leaves it.
    static Picture editor(bool start_box, int sp = 0, int rw = 0, int flag = 0);
    void status(int sp, int rw, int flag);
};

// A description of the pixels where `dump` and `want` differ (empty when none), leaving out the
// 6 x 6 cursor box at (cursor_x, cursor_y); pass cursor_x < 0 to compare every pixel.
std::string differences(const std::vector<std::uint8_t>& dump, const Picture& want, int cursor_x = rest_x,
                        int cursor_y = rest_y);

// --- script pieces ----------------------------------------------------------------------------

using testing_support::Cell;
using testing_support::Script;

// A key is given time for the pass that takes it and the next, which shows its effect: a pass
// without a button takes up to 5 ms and two retraces.
inline const testing_support::EditorSteps editor{{.key_ms = 80}};

// Characters typed one after the other, each in a pass of its own.
Script typed(const std::string& text);
// The mouse moved over strip position (acxm, acym) of the 5 x 5 cells.
Script over_swatch(int acxm, int acym);

}  // namespace editor_testing
