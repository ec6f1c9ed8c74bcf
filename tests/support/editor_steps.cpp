/*
 * Composes the longer editor steps from the short ones in the header, with the waits of timing_.
 * Clicks and strokes finish in after_click, which adds the move to rest if the suite asked for it.
 */
#include "support/editor_steps.h"

#include <stdexcept>
#include <string>

namespace testing_support {

Script EditorSteps::keys(std::string_view name, int times) const {
    Script s;
    for (int i = 0; i < times; ++i) s.then(key(name));
    return s;
}

Script EditorSteps::click(std::string_view button) const {
    return after_click(Script().click(button, timing_.hold_ms, timing_.release_ms));
}

Script EditorSteps::stroke(std::string_view button, const std::vector<Cell>& cells) const {
    // No cells, no press: the script is empty, without even the move to rest.
    if (cells.empty()) return {};
    Script s = over_cell(cells.front().r, cells.front().c);
    s.press(button).wait(timing_.hold_ms);
    for (std::size_t i = 1; i < cells.size(); ++i)
        s.mouse(editor_screen::cell_x(cells[i].c), editor_screen::cell_y(cells[i].r)).wait(timing_.drag_ms);
    return after_click(s.release(button).wait(timing_.release_ms));
}

Script EditorSteps::pick_colour(int colour) const {
    // Checked first because the swatch formulas use colour - 1: 0 would land one pitch left of the
    // strip.
    if (colour < 1 || colour > 255)
        throw std::out_of_range("the strip holds colours 1 to 255, not " + std::to_string(colour));
    // The left button picks on the first four strip rows only, the right one below them.
    const char* button = colour <= 252 ? "left" : "right";
    return over(editor_screen::swatch_x(colour), editor_screen::swatch_y(colour)) + click(button);
}

}  // namespace testing_support
