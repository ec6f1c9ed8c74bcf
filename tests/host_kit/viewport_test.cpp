#include <gtest/gtest.h>

#include "host_kit/viewport.h"

using host_kit::Aspect;
using host_kit::DriverPoint;
using host_kit::Rect;
using host_kit::Size;

TEST(Viewport, PlacesThePictureCentredOnBlack) {
    struct Case {
        Size window;
        Size source;
        Aspect aspect;
        Rect expected;
    };
    const Case cases[] = {
        // the monitor's 4:3, whatever the source's own shape
        {{1024, 768}, {320, 200}, Aspect::monitor, {0, 0, 1024, 768}},
        {{1024, 768}, {640, 400}, Aspect::monitor, {0, 0, 1024, 768}},
        {{1920, 1080}, {320, 200}, Aspect::monitor, {240, 0, 1440, 1080}},  // bars left and right
        {{800, 900}, {320, 200}, Aspect::monitor, {0, 150, 800, 600}},      // bars above and below
        {{801, 601}, {320, 200}, Aspect::monitor, {0, 0, 801, 600}},
        // square pixels at a whole factor
        {{1024, 768}, {320, 200}, Aspect::square, {32, 84, 960, 600}},
        {{1024, 768}, {640, 400}, Aspect::square, {192, 184, 640, 400}},
        {{1920, 1080}, {320, 200}, Aspect::square, {160, 40, 1600, 1000}},
        {{640, 400}, {640, 400}, Aspect::square, {0, 0, 640, 400}},
        // a window smaller than the source keeps the shape and shrinks
        {{400, 300}, {640, 400}, Aspect::square, {0, 25, 400, 250}},
        {{0, 0}, {320, 200}, Aspect::monitor, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host_kit::viewport(c.window, c.source, c.aspect), c.expected)
            << c.window.w << "x" << c.window.h << " source " << c.source.w << " square " << (c.aspect == Aspect::square);
    }
}

TEST(Viewport, FirstWindowFillsAboutEightyPercentOfTheDesktop) {
    struct Case {
        Size desktop;
        Aspect aspect;
        Size expected;
    };
    const Case cases[] = {
        {{1280, 1024}, Aspect::monitor, {1024, 768}},
        {{1920, 1080}, Aspect::monitor, {1152, 864}},
        {{3840, 2160}, Aspect::monitor, {2304, 1728}},
        {{1920, 1080}, Aspect::square, {1280, 800}},  // 2 x 640 x 400: both modes scale evenly
        {{1280, 1024}, Aspect::square, {640, 400}},
        {{640, 480}, Aspect::square, {320, 200}},     // too small for 640 x 400
    };
    for (const Case& c : cases)
        EXPECT_EQ(host_kit::initial_window_size(c.desktop, c.aspect), c.expected) << c.desktop.w << "x" << c.desktop.h;
}

TEST(Viewport, WindowPointsMapOntoTheDriverRangeAndClamp) {
    const Rect picture{240, 0, 1440, 1080};  // 4.5 window pixels a picture column, 5.4 a line
    struct Case {
        int x, y;
        DriverPoint expected;
    };
    const Case cases[] = {
        {240, 0, {0, 0}},
        {244, 5, {0, 0}},
        {245, 6, {2, 1}},        // the second column and line
        {1679, 1079, {638, 199}},
        {960, 540, {320, 100}},  // the centre
        {0, 500, {0, 92}},       // left of the picture
        {1919, -40, {638, 0}},   // right of it and above the window
        {900, 5000, {292, 199}},
    };
    for (const Case& c : cases) EXPECT_EQ(host_kit::driver_point(picture, c.x, c.y), c.expected) << c.x << "," << c.y;
}
