#pragma once
// True colour to the palette: the nearest entry by Euclidean distance in the OKLab colour space
// (Björn Ottosson's perceptual space, from sRGB), ties to the lowest index.

#include <cstdint>
#include <unordered_map>

#include "palette.h"

namespace pixsheet {

struct Oklab {
    double l, a, b;
};
Oklab to_oklab(pixels::Rgb colour);

class ColourMatcher {
public:
    explicit ColourMatcher(const Palette& palette);
    std::uint8_t nearest(pixels::Rgb colour);

private:
    std::array<Oklab, 256> lab_{};
    std::unordered_map<std::uint32_t, std::uint8_t> seen_;  // sheets repeat their colours a lot
};

}  // namespace pixsheet
