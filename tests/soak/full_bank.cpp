#include "full_bank.h"

#include <fstream>
#include <random>
#include <vector>

namespace soak {

void write_full_bank(const std::filesystem::path& dir, const std::string& name, std::uint32_t seed) {
    std::mt19937 random(seed);
    auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, int v) {
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    std::vector<std::uint8_t> inf(100 * 272, 0);
    for (std::size_t k = 0; k < 100; ++k) {
        const bool used = k % 4 != 3;
        put16(inf, 272 * k + 8, used ? 1 : 0);
        if (used)
            for (std::size_t i = 0; i < 256; ++i) inf[272 * k + 12 + i] = static_cast<std::uint8_t>(random());
    }
    std::vector<std::uint8_t> dat(660, 0);
    for (std::size_t r = 0; r < 10; ++r) {
        put16(dat, 66 * r + 10, 100);
        put16(dat, 66 * r + 12, 100);
        put16(dat, 66 * r + 22, static_cast<int>(random() % 10));
        for (std::size_t s = 0; s < 10; ++s) put16(dat, 66 * r + 26 + 4 * s, static_cast<int>((10 * r + s) * 272));
    }
    std::string map;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            int v = 0;
            if (y < 50) {
                const int roll = static_cast<int>(random() % 100);
                const bool animated_block = x < 20 && y < 11;
                v = animated_block && roll < 40 ? 35 + roll % 3 : roll < 60 ? static_cast<int>(random() % 100) : -1;
            }
            map += std::to_string(v) + "\n";
        }
    std::ofstream(dir / (name + ".inf"), std::ios::binary).write(reinterpret_cast<const char*>(inf.data()), inf.size());
    std::ofstream(dir / (name + ".dat"), std::ios::binary).write(reinterpret_cast<const char*>(dat.data()), dat.size());
    std::ofstream(dir / (name + ".map"), std::ios::binary) << map;
}

}  // namespace soak
