// The count: 280 steps of click, drawing and advance.
#include <cstdint>

#include "num.h"

namespace {

constexpr int fact = 17;  // pixels from one digit place to the next
constexpr int steps = 280;
constexpr unsigned click_hz = 400;
constexpr unsigned click_ms = 20;

void draw_place(int place, std::int16_t digit) {
    const fshape& glyph = fshp[digit];
    for (int i = 0; i < object_side; ++i)
        for (int j = 0; j < object_side; ++j) screen[fact * place + 320 * i + j] = glyph.shp[object_side * i + j];
}

}  // namespace

void calcnum() {
    std::int16_t a = 0, b = 0, c = 0, d = 0, e = 0;
    for (int k = 0; k < steps; ++k) {
        // The click paces the count; nothing else waits.
        dos::sound(click_hz);
        dos::delay(click_ms);
        dos::nosound();
        dos::delay(click_ms);

        draw_place(0, e);
        draw_place(1, d);
        draw_place(2, c);
        draw_place(3, b);
        draw_place(4, a);

        // The ones place grows by 100, so it always carries: every step adds ten.
        a += 100;
        if (a > 9) { ++b; a = 0; }
        if (b > 9) { ++c; b = 0; }
        if (c > 9) { ++d; c = 0; }
        if (d > 9) { ++e; d = 0; }
        if (e > 9) e = 0;
    }
}
