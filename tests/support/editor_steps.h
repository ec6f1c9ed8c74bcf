#pragma once
// The editor driven through the headless host, in one vocabulary for every suite: start, quit,
// a key, the mouse over a place, a click, a stroke, paint a cell, pick a colour, save as, load,
// step through the objects. Each step is a Script, so steps join with + (or Script::then) and
// the clock comes with them. How long a step gives the editor is a suite's choice, made once
// (EditorTiming); the places come from the editor's own screen map.

#include <string_view>
#include <vector>

#include "editor/screen_map.h"
#include "support/script.h"

namespace testing_support {

// Screen pixels of the editor's main screen.
namespace editor_screen {

// Zoomed-grid cell (r, c): a 4 x 4 block from (cell_x(c), cell_y(r)); the grid lines lie between.
constexpr int cell_x(int c) { return screen_map::grid_column + screen_map::cell_pitch * c; }
constexpr int cell_y(int r) { return screen_map::grid_line + screen_map::cell_pitch * r; }
// The palette strip: the 4 x 4 swatch of colour 1..255 from (swatch_x, swatch_y).
constexpr int swatch_x(int colour) {
    return screen_map::strip_column + screen_map::cell_pitch * ((colour - 1) % screen_map::strip_row);
}
constexpr int swatch_y(int colour) {
    return screen_map::strip_line + screen_map::cell_pitch * ((colour - 1) / screen_map::strip_row);
}
// The working copy's top-left pixel.
constexpr int copy_x = screen_map::copy_column;
constexpr int copy_y = screen_map::copy_line;

}  // namespace editor_screen

// How long each step gives the editor. A pass of its main loop with no button held takes the
// cursor's 5 ms and two retraces, about 33 ms: a key or a mouse state given 40 ms has been taken
// by a pass of its own, and a press held as long has been seen. With a button held the loop
// waits for nothing, so a stroke's moves need only a few milliseconds each.
struct EditorTiming {
    int start_ms = 100;   // after the Space that leaves the banner
    int key_ms = 40;      // after a key
    int move_ms = 40;     // after the mouse comes to where a button goes down
    int hold_ms = 40;     // a button down
    int drag_ms = 5;      // after each move of a stroke, the button down
    int release_ms = 40;  // after the button comes up
    int prompt_ms = 40;   // after s or l, before the name
    int file_ms = 100;    // after the Enter that ends the name
    int quit_ms = 40;     // after Esc, before the y
};

// Where rest() takes the mouse (by default the driver's own start, which snaps to (161, 100)),
// and whether every click and stroke ends there: a suite that reads the screen keeps the
// blinking cursor box away from what it reads.
struct MouseRest {
    int x = 160, y = 100;
    bool after_clicks = false;
};

// A zoomed-grid cell: row, column.
struct Cell {
    int r, c;
};

class EditorSteps {
public:
    explicit EditorSteps(EditorTiming timing = {}, MouseRest rest = {}) : timing_(timing), rest_(rest) {}

    // Past the banner, into the main loop.
    Script start() const { return Script().key("Space", timing_.start_ms); }
    // Esc, and y to the question.
    Script quit() const { return Script().key("Esc", timing_.quit_ms).key("y"); }

    Script key(std::string_view name) const { return Script().key(name, timing_.key_ms); }
    Script keys(std::string_view name, int times) const;
    // The objects in turn: Keypad + and -, the next and previous object of the row; PgDn and
    // PgUp, position 0 of the next and previous row. Each stores the object being left.
    Script next_object() const { return key("KP+"); }
    Script previous_object() const { return key("KP-"); }
    Script next_row() const { return key("PgDn"); }
    Script previous_row() const { return key("PgUp"); }

    // The mouse over screen pixel (x, y), over zoomed-grid cell (r, c), and to its rest.
    Script over(int x, int y) const { return Script().mouse(x, y).wait(timing_.move_ms); }
    Script over_cell(int r, int c) const { return over(editor_screen::cell_x(c), editor_screen::cell_y(r)); }
    Script rest() const { return Script().mouse(rest_.x, rest_.y).wait(timing_.move_ms); }
    // A button ("left", "right", "middle") pressed and released where the mouse is, or at (x, y).
    Script click(std::string_view button = "left") const;
    Script click_at(int x, int y, std::string_view button = "left") const { return over(x, y) + click(button); }
    // One press of `button` from the first cell to the last, through the others in order.
    Script stroke(std::string_view button, const std::vector<Cell>& cells) const;
    // Cell (r, c) painted with the current colour: a left stroke of one cell.
    Script paint_cell(int r, int c) const { return stroke("left", {{r, c}}); }
    // Colour 1..252 picked on the strip with the left button; 253..255, which only the right
    // button picks, on the strip's fifth row. Right after the start the cursor box drawn there
    // covers colour 1's swatch, and a pick there gets 0 until the strip is drawn again.
    Script pick_colour(int colour) const;

    // s or l, the name typed, Enter.
    Script save_as(std::string_view name) const { return Script().save_as(name, timing_.prompt_ms, timing_.file_ms); }
    Script load(std::string_view name) const { return Script().load(name, timing_.prompt_ms, timing_.file_ms); }

    const EditorTiming& timing() const { return timing_; }

private:
    Script after_click(Script s) const { return rest_.after_clicks ? s + rest() : s; }

    EditorTiming timing_;
    MouseRest rest_;
};

}  // namespace testing_support
