#include "damaged_bank.h"

#include <cstring>

namespace damaged {

std::int16_t word(const Bytes& b, std::size_t at) {
    std::int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

void put_word(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

Bytes record_pixels(const Bytes& inf, int object) {
    const auto* first = inf.data() + record_bytes * static_cast<std::size_t>(object) + pixels_at;
    return {first, first + 256};
}

Files sound_set() {
    Files f;
    std::vector<int> cells(map_cells);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            int v = y < 50 ? -1 : 0;
            if (x < 20 && y < 11 && (x * 7 + y * 3) % 4 != 0) v = (x * 13 + y * 29) % 100;  // the first window
            cells[100 * y + x] = v;
        }
    f.map = map_text(cells);
    f.inf.assign(inf_bytes, 0);
    for (int k = 0; k < 100; ++k) {
        const std::size_t at = record_bytes * static_cast<std::size_t>(k);
        for (std::size_t field = 0; field < 12; field += 2) put_word(f.inf, at + field, k + static_cast<int>(field));
        put_word(f.inf, at + flag_at, k % 3 == 0 ? 0 : 1);
        for (std::size_t i = 0; i < 260; ++i) f.inf[at + pixels_at + i] = static_cast<std::uint8_t>(1 + (k * 37 + i * 11) % 254);
    }
    f.dat.assign(dat_bytes, 0);
    for (std::size_t r = 0; r < 10; ++r) {
        const std::size_t at = row_bytes * r;
        for (std::size_t i = 0; i < 10; ++i) f.dat[at + i] = static_cast<std::uint8_t>(r + i);
        put_word(f.dat, at + 10, 100);
        put_word(f.dat, at + 12, 100);
        put_word(f.dat, at + 22, static_cast<int>(r));
        for (std::size_t s = 0; s < 10; ++s) put_word(f.dat, at + slots_at + 4 * s, static_cast<int>((10 * r + s) * record_bytes));
    }
    return f;
}

std::string map_text(const std::vector<int>& cells) {
    std::string text;
    for (int v : cells) text += std::to_string(v) + "\n";
    return text;
}

std::optional<std::vector<int>> parse_saved_map(const std::string& text) {
    std::vector<int> cells;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) return std::nullopt;
        const std::string line = text.substr(at, nl - at);
        std::size_t used = 0;
        try {
            cells.push_back(std::stoi(line, &used));
        } catch (...) {
            return std::nullopt;
        }
        if (used != line.size()) return std::nullopt;
        at = nl + 1;
    }
    if (cells.size() != map_cells) return std::nullopt;
    return cells;
}

std::vector<std::optional<int>> expected_map(const std::vector<int>& before, const std::string& bad) {
    std::vector<std::optional<int>> cells(before.begin(), before.end());
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    for (int i = 0; i < map_cells; ++i) {
        while (at < bad.size() && blank(bad[at])) ++at;
        std::size_t j = at;
        const bool negative = j < bad.size() && bad[j] == '-';
        if (j < bad.size() && (bad[j] == '-' || bad[j] == '+')) ++j;
        if (j >= bad.size() || !digit(bad[j])) break;
        long long magnitude = 0;
        bool huge = false;
        for (; j < bad.size() && digit(bad[j]); ++j) {
            magnitude = magnitude * 10 + (bad[j] - '0');
            if (magnitude > 1'000'000) huge = true, magnitude = 1'000'000;
        }
        const long long v = negative ? -magnitude : magnitude;
        cells[static_cast<std::size_t>(i)] = !huge && v >= -32768 && v <= 32767 ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
        at = j;
    }
    return cells;
}

Bytes expected_inf(const Bytes& before, const Bytes& bad) {
    Bytes records = before;
    for (int k = 0; k < 100; ++k) std::memset(records.data() + record_bytes * static_cast<std::size_t>(k) + pixels_at, 0, 256);
    if (!bad.empty()) std::memcpy(records.data(), bad.data(), std::min(bad.size(), records.size()));
    return records;
}

Bytes expected_dat(const Bytes& before, const Bytes& bad) {
    Bytes rows = before;
    if (!bad.empty()) std::memcpy(rows.data(), bad.data(), std::min(bad.size(), rows.size()));
    for (std::size_t r = 0; r < 10; ++r)
        for (std::size_t s = 0; s < 10; ++s) {
            put_word(rows, row_bytes * r + slots_at + 4 * s, static_cast<int>((10 * r + s) * record_bytes));
            put_word(rows, row_bytes * r + slots_at + 4 * s + 2, 0);
        }
    return rows;
}

}  // namespace damaged
