/*
 * Integer arithmetic that places the picture in the window, picks the window's first size and
 * turns window points into mouse positions. driver_point takes the rectangle that viewport
 * returns, so the pointer follows the picture wherever the centring puts it.
 */
#include "host_kit/viewport.h"

#include <algorithm>

namespace host_kit {

namespace {

constexpr int monitor_w = 4;
constexpr int monitor_h = 3;
constexpr int desktop_share_percent = 80;

Rect centred(Size window, int w, int h) { return {(window.w - w) / 2, (window.h - h) / 2, w, h}; }

// The largest w x h of shape num:den that fits into the window.
Rect fit_shape(Size window, long num, long den) {
    // The cross product compares the shapes without fractions. A 1000 x 600 window at 4:3 has 3000
    // >= 2400, so the height limits: w = 600 * 4 / 3 = 800, at x = 100.
    if (window.w * den >= window.h * num) {
        const int w = static_cast<int>(window.h * num / den);
        return centred(window, w, window.h);
    }
    const int h = static_cast<int>(window.w * den / num);
    return centred(window, window.w, h);
}

}  // namespace

Rect viewport(Size window, Size source, Aspect aspect) {
    if (window.w <= 0 || window.h <= 0 || source.w <= 0 || source.h <= 0) return {};
    if (aspect == Aspect::monitor) return fit_shape(window, monitor_w, monitor_h);
    // Whole division: 320 x 200 in 1000 x 700 gives min(3, 3) = 3, so 960 x 600 at (20, 50).
    const int factor = std::min(window.w / source.w, window.h / source.h);
    // A window smaller than the source keeps the pixels square and shrinks the picture.
    if (factor < 1) return fit_shape(window, source.w, source.h);
    return centred(window, source.w * factor, source.h * factor);
}

Size initial_window_size(Size desktop, Aspect aspect) {
    const Size room{desktop.w * desktop_share_percent / 100, desktop.h * desktop_share_percent / 100};
    if (aspect == Aspect::monitor) {
        // Whole units keep the shape exactly 4:3: a 1920 x 1080 desktop leaves 1536 x 864, unit
        // min(384, 288) = 288, so 1152 x 864.
        const int unit = std::max(1, std::min(room.w / monitor_w, room.h / monitor_h));
        return {unit * monitor_w, unit * monitor_h};
    }
    for (const Size step : {Size{640, 400}, Size{320, 200}}) {
        const int factor = std::min(room.w / step.w, room.h / step.h);
        if (factor >= 1) return {step.w * factor, step.h * factor};
    }
    return {320, 200};
}

DriverPoint driver_point(Rect picture, int window_x, int window_y) {
    if (picture.w <= 0 || picture.h <= 0) return {};
    // The upper bound w - 1 keeps the column at 319 or less: in a picture 960 wide, dx = 959 gives
    // 319, reported as 638.
    const long dx = std::clamp(window_x - picture.x, 0, picture.w - 1);
    const long dy = std::clamp(window_y - picture.y, 0, picture.h - 1);
    const int column = static_cast<int>(dx * 320 / picture.w);
    const int line = static_cast<int>(dy * 200 / picture.h);
    return {2 * column, line};
}

}  // namespace host_kit
