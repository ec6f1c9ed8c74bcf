/*
 * Makes the undamaged starting set and works out what must be held after a damaged load. Each
 * expectation starts from a copy of the earlier state and lays the bad file over it, so whatever
 * that file does not reach keeps its old value, except pixels, which are cleared first.
 */
#include "damaged_bank.h"

#include <cstring>

namespace damaged {

Bytes record_pixels(const Bytes& inf, int object) {
    const bankfile::Pixels pixels = bankfile::Bank::from_images(inf, {}).records.at(object).pixels;
    return {pixels.begin(), pixels.end()};
}

Files sound_set() {
    bankfile::Bank bank = bankfile::Bank::fresh();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x < 20 && y < 11 && (x * 7 + y * 3) % 4 != 0)
                bank.map.at(x, y) = static_cast<std::int16_t>((x * 13 + y * 29) % 100);  // the first window
    for (int k = 0; k < 100; ++k) {
        bankfile::Record& r = bank.records[k];
        r.w = static_cast<std::int16_t>(k), r.h = static_cast<std::int16_t>(k + 2);
        r.n = static_cast<std::int16_t>(k + 4), r.c = static_cast<std::int16_t>(k + 6);
        r.rowflag = static_cast<std::int16_t>(k + 10);
        r.flag = k % 3 == 0 ? 0 : 1;
        // The remainder plus 1 lies in 1..254, so a pixel cleared to 0 by a load can be told from
        // one that was kept. 37 shares no factor with 254, so the first pixel alone differs
        // between all 100 objects.
        for (int i = 0; i < 256; ++i) r.pixels[i] = static_cast<std::uint8_t>(1 + (k * 37 + i * 11) % 254);
        for (int i = 0; i < 4; ++i) r.spare[i] = static_cast<std::uint8_t>(1 + (k * 37 + (256 + i) * 11) % 254);
    }
    for (int r = 0; r < 10; ++r) {
        for (int i = 0; i < 10; ++i) bank.rows[r].reserved1[i] = static_cast<std::uint8_t>(r + i);
        bank.rows[r].objcount = static_cast<std::int16_t>(r);
    }
    bank.point_slots();
    return {bank.map.text(), bank.inf_image(), bank.dat_image()};
}

std::vector<std::optional<int>> expected_map(const bankfile::Map& before, const std::string& bad) {
    std::vector<std::optional<int>> cells(before.cells.begin(), before.cells.end());
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    for (int i = 0; i < map_cells; ++i) {
        while (at < bad.size() && blank(bad[at])) ++at;
        std::size_t j = at;
        const bool negative = j < bad.size() && bad[j] == '-';
        if (j < bad.size() && (bad[j] == '-' || bad[j] == '+')) ++j;
        // Cells from here on keep their earlier values: "12a3" stores 12, then the next pass stops
        // at the "a".
        if (j >= bad.size() || !digit(bad[j])) break;
        long long magnitude = 0;
        bool huge = false;
        for (; j < bad.size() && digit(bad[j]); ++j) {
            magnitude = magnitude * 10 + (bad[j] - '0');
            // Capping keeps a digit run of any length from overflowing, while j still moves past
            // all of it so the next number is found.
            if (magnitude > 1'000'000) huge = true, magnitude = 1'000'000;
        }
        const long long v = negative ? -magnitude : magnitude;
        // The file's line i is cell (i % 100, i / 100): bankfile::map_line.
        cells[static_cast<std::size_t>(100 * (i % 100) + i / 100)] = !huge && v >= -32768 && v <= 32767 ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
        at = j;
    }
    return cells;
}

Bytes expected_inf(const Bytes& before, const Bytes& bad) {
    Bytes records = before;
    // This must precede the copy: a short file then leaves zeros in the pixels it misses, but old
    // values in the other fields.
    for (int k = 0; k < 100; ++k) std::memset(records.data() + record_bytes * static_cast<std::size_t>(k) + pixels_at, 0, 256);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!bad.empty()) std::memcpy(records.data(), bad.data(), std::min(bad.size(), records.size()));
    return records;
}

Bytes expected_dat(const Bytes& before, const Bytes& bad) {
    Bytes rows = before;
    if (!bad.empty()) std::memcpy(rows.data(), bad.data(), std::min(bad.size(), rows.size()));
    bankfile::Bank bank = bankfile::Bank::from_images({}, rows);
    bank.point_slots();
    return bank.dat_image();
}

}  // namespace damaged
