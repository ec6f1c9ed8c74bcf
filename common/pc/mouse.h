#pragma once
// The mouse driver's view (INT 33h): x in half pixels 0..639 in mode 0x13, y in lines 0..199.

#include <cstdint>

namespace pc {

enum class MouseButton : std::uint8_t { left = 1, right = 2, middle = 4 };

struct Mouse {
    bool installed = true;
    int x = 320;
    int y = 100;
    int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle

    void move_to(int driver_x, int driver_y);  // clamped to the driver's range
    void set_button(MouseButton b, bool down);
    void reset() { x = 320; y = 100; }
};

}  // namespace pc
