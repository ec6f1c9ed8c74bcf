#pragma once
// Where the picture goes in the window, and where a window point lands on the picture. Pure
// arithmetic, so that it can be checked without a window.

namespace host_kit {

struct Size {
    int w = 0;
    int h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// monitor: the 4:3 shape of the VGA monitor, whatever the mode's pixel count. square: square
// pixels at the largest whole factor of the source.
enum class Aspect { monitor, square };

// The picture's rectangle in a window of `window`, for a source image of `source` pixels
// (320 x 200 in graphics mode, 640 x 400 for the rendered text screen), centred.
Rect viewport(Size window, Size source, Aspect aspect);

// The window's first size on a desktop of `desktop`: the largest picture that fits about 80% of
// it. For square pixels a whole multiple of 640 x 400, so that both modes scale evenly.
Size initial_window_size(Size desktop, Aspect aspect);

// The mouse driver's position for a window point over the picture `picture`: x in half pixels
// (even, as a real driver gives them in mode 0x13) 0..638, y 0..199; clamped outside.
struct DriverPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const DriverPoint&, const DriverPoint&) = default;
};
DriverPoint driver_point(Rect picture, int window_x, int window_y);

}  // namespace host_kit
