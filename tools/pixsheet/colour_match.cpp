/*
 * Converts the palette to OKLab once, then answers each colour by comparing it with all 256
 * entries. Answers are remembered by packed colour, which holds good because the converted palette
 * does not change after construction.
 */
#include "colour_match.h"

#include <cmath>

namespace pixsheet {

namespace {

// Undoes the sRGB curve, which is a straight line near black: 10 / 255 is about 0.039 and is
// divided by 12.92, while 11 / 255, about 0.043, takes the power.
double linear(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The square root is left out, as it would not change which distance is smaller.
double squared(const Oklab& x, const Oklab& y) {
    const double dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

}  // namespace

Oklab to_oklab(pixels::Rgb colour) {
    const double r = linear(colour.r), g = linear(colour.g), b = linear(colour.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    // White comes out with l about 1 and a and b about 0.
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

ColourMatcher::ColourMatcher(const Palette& palette) {
    for (std::size_t i = 0; i < palette.size(); ++i) lab_[i] = to_oklab(palette[i]);
}

std::uint8_t ColourMatcher::nearest(pixels::Rgb colour) {
    const std::uint32_t key = pixels::packed(colour);
    if (const auto it = seen_.find(key); it != seen_.end()) return it->second;
    // Twins in the palette have the same distance; the strict comparison keeps the lowest.
    const Oklab lab = to_oklab(colour);
    std::uint8_t best = 0;
    double best_distance = squared(lab, lab_[0]);
    for (std::size_t i = 1; i < lab_.size(); ++i)
        if (const double d = squared(lab, lab_[i]); d < best_distance) {
            best_distance = d;
            best = static_cast<std::uint8_t>(i);
        }
    seen_.emplace(key, best);
    return best;
}

}  // namespace pixsheet
