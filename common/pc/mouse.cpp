/*
 * Stores pointer moves clamped to 639 across and 199 down, and folds each button change into one
 * bit mask.
 */
#include "pc/mouse.h"

#include <algorithm>

namespace pc {

void Mouse::move_to(int driver_x, int driver_y) {
    x = std::clamp(driver_x, 0, 639);
    y = std::clamp(driver_y, 0, 199);
}

void Mouse::set_button(MouseButton b, bool down) {
    const int bit = static_cast<int>(b);
    buttons = down ? (buttons | bit) : (buttons & ~bit);
}

}  // namespace pc
