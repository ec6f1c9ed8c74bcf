#pragma once
// One fuzz input for the load: the three files it reads, any of them missing, packed as
//   byte 0       bit 0: no .map, bit 1: no .inf, bit 2: no .dat
//   bytes 1..2   length of the .dat part, little-endian
//   bytes 3..4   length of the .inf part, little-endian
//   then the .dat part, the .inf part, and the .map as the rest.
// Lengths past the end of the input take what there is, so every input means some set of files.

#include <cstdint>
#include <span>
#include <vector>

namespace fuzzing {

struct LoadFiles {
    bool has_map = true, has_inf = true, has_dat = true;
    std::span<const std::uint8_t> map, inf, dat;
};

inline LoadFiles split_load_input(std::span<const std::uint8_t> input) {
    LoadFiles files;
    auto byte = [&](std::size_t i) -> unsigned { return i < input.size() ? input[i] : 0u; };
    const unsigned missing = byte(0);
    files.has_map = (missing & 1) == 0;
    files.has_inf = (missing & 2) == 0;
    files.has_dat = (missing & 4) == 0;
    std::span<const std::uint8_t> rest = input.size() > 5 ? input.subspan(5) : std::span<const std::uint8_t>{};
    auto take = [&](std::size_t n) {
        n = std::min(n, rest.size());
        auto part = rest.first(n);
        rest = rest.subspan(n);
        return part;
    };
    files.dat = take(byte(1) | byte(2) << 8);
    files.inf = take(byte(3) | byte(4) << 8);
    files.map = rest;
    return files;
}

inline std::vector<std::uint8_t> pack_load_input(std::span<const std::uint8_t> map, std::span<const std::uint8_t> inf,
                                                 std::span<const std::uint8_t> dat) {
    std::vector<std::uint8_t> input = {0,
                                       static_cast<std::uint8_t>(dat.size()), static_cast<std::uint8_t>(dat.size() >> 8),
                                       static_cast<std::uint8_t>(inf.size()), static_cast<std::uint8_t>(inf.size() >> 8)};
    input.insert(input.end(), dat.begin(), dat.end());
    input.insert(input.end(), inf.begin(), inf.end());
    input.insert(input.end(), map.begin(), map.end());
    return input;
}

}  // namespace fuzzing
