#pragma once
// .std files for the players: a pattern that differs in every pixel of every object.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/files.h"
#include "support/screen_text.h"

namespace players_testing {

using Bytes = std::vector<std::uint8_t>;

// Pixel i of object k; never 0 and never 255, so that neither black nor the end-of-file
// colour can pass for it.
inline std::uint8_t pattern(int k, int i) { return static_cast<std::uint8_t>(1 + (7 * k + 13 * i + i / 16) % 253); }

inline Bytes std_file(int objects) {
    Bytes out;
    for (int k = 0; k < objects; ++k)
        for (int i = 0; i < 256; ++i) out.push_back(pattern(k, i));
    return out;
}

using testing_support::write_file;

using testing_support::block;

inline Bytes object(int k) {
    Bytes out;
    for (int i = 0; i < 256; ++i) out.push_back(pattern(k, i));
    return out;
}

}  // namespace players_testing
