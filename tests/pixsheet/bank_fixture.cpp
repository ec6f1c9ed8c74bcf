#include "bank_fixture.h"

#include <algorithm>

#include "pc/video.h"

namespace pixsheet_test {

Objects sample_objects() {
    Objects objects{};
    for (int k = 0; k < 100; ++k) {
        if (k % 9 == 4) continue;  // empty
        for (int i = 0; i < 256; ++i) objects[k][i] = static_cast<std::uint8_t>(k * 37 + i * 11);
    }
    objects[1].fill(0);
    objects[1][255] = 1;
    objects[2].fill(0);
    objects[2][0] = 200;
    return objects;
}

bool has_pixels(const Object& object) {
    return std::any_of(object.begin(), object.end(), [](auto v) { return v != 0; });
}

std::vector<std::uint8_t> std_bytes(const Objects& objects) {
    std::vector<std::uint8_t> bytes;
    for (const auto& o : objects) bytes.insert(bytes.end(), o.begin(), o.end());
    return bytes;
}

std::vector<std::uint8_t> inf_bytes(const Objects& objects, const std::array<bool, 100>& flags) {
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < 100; ++k) {
        std::vector<std::uint8_t> record(272, 0);
        record[8] = flags[k] ? 1 : 0;  // flag, little-endian
        std::copy(objects[k].begin(), objects[k].end(), record.begin() + 12);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

std::array<bool, 100> flags_by_pixels(const Objects& objects) {
    std::array<bool, 100> flags{};
    for (int k = 0; k < 100; ++k) flags[k] = has_pixels(objects[k]);
    return flags;
}

std::vector<std::uint8_t> dat_bytes(const std::array<bool, 100>& flags) {
    std::vector<std::uint8_t> bytes;
    for (int r = 0; r < 10; ++r) {
        std::vector<std::uint8_t> row(66, 0);
        row[10] = 100;  // posx
        row[12] = 100;  // posy
        row[22] = static_cast<std::uint8_t>(std::count(flags.begin() + r * 10, flags.begin() + r * 10 + 10, true));
        for (int s = 0; s < 10; ++s) {
            const int offset = (r * 10 + s) * 272;
            row[26 + 4 * s] = static_cast<std::uint8_t>(offset & 0xFF);
            row[27 + 4 * s] = static_cast<std::uint8_t>(offset >> 8);
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

MapCells fresh_map() {
    MapCells cells{};
    for (int i = 0; i < 10000; ++i) cells[i] = i < 5000 ? -1 : 0;
    return cells;
}

std::string map_text(const MapCells& cells, const char* line_end) {
    std::string text;
    for (const int v : cells) text += std::to_string(v) + line_end;
    return text;
}

const std::vector<pc::Rgb>& vga_palette() {
    static const std::vector<pc::Rgb> palette = [] {
        std::vector<pc::Rgb> p;
        for (const auto& c : pc::default_palette_dac())
            p.push_back({pc::dac_to_8bit(c.r), pc::dac_to_8bit(c.g), pc::dac_to_8bit(c.b)});
        return p;
    }();
    return palette;
}

}  // namespace pixsheet_test
