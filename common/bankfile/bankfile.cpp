/*
 * Turns a bank between typed fields and little-endian byte images, and the layout map between its
 * array and decimal text. Loading first serialises a fresh bank, lays the given bytes over that,
 * then walks the result field by field. The reading loops and the image writers share one unpadded
 * field order, so a change to one side must be made in the other. Sizes and offsets follow from
 * that order alone, since the writers append and the reader advances.
 */
#include "bankfile/bankfile.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

namespace bankfile {

namespace {

constexpr int fresh_position = 100;

}  // namespace

// The caller must keep at + 1 inside the image, as the span does not check. The cast restores the
// sign: bytes FF FF make 65535, which becomes -1.
std::int16_t word(std::span<const std::uint8_t> image, std::size_t at) {
    return static_cast<std::int16_t>(image[at] | (image[at + 1] << 8));
}

void put_word(std::span<std::uint8_t> image, std::size_t at, int value) {
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

Map Map::fresh() {
    Map map;
    for (int x = 0; x < map_side; ++x)
        for (int y = 0; y < map_side; ++y) map.at(x, y) = y < shown_map_rows ? -1 : 0;
    return map;
}

// Cells are stored column by column but written row by row, so the second number out is cell (1,
// 0), which is cells[100]. The reserve is only an estimate; longer numbers make the string grow.
std::string Map::text(std::string_view line_end) const {
    std::string text;
    text.reserve(map_cells * (3 + line_end.size()));
    for (int y = 0; y < map_side; ++y)
        for (int x = 0; x < map_side; ++x) {
            text += std::to_string(at(x, y));
            text += line_end;
        }
    return text;
}

std::optional<Map> Map::parse(std::string_view text) {
    Map map;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (int y = 0; y < map_side; ++y)
        for (int x = 0; x < map_side; ++x) {
            int value = 0;
            const auto [next, ec] = std::from_chars(p, end, value);
            // The end is tested before next is read. A "\r\n" ending fails here, and so does a
            // last number without its newline. 40000 fits an int but is refused rather than
            // wrapped to a negative cell.
            if (ec != std::errc{} || next == end || *next != '\n' || value < std::numeric_limits<std::int16_t>::min() ||
                value > std::numeric_limits<std::int16_t>::max())
                return std::nullopt;
            map.at(x, y) = static_cast<std::int16_t>(value);
            p = next + 1;
        }
    if (p != end) return std::nullopt;
    return map;
}

namespace {

template <std::size_t N>
void put_bytes(Bytes& out, const std::array<std::uint8_t, N>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
void put16(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Reads an image front to back, each field from where the last one ended.
struct Cursor {
    std::span<const std::uint8_t> image;
    std::size_t at = 0;

    template <std::size_t N>
    void get(std::array<std::uint8_t, N>& bytes) {
        std::copy_n(image.begin() + at, N, bytes.begin());
        at += N;
    }
    template <class T>
    void get16(T& value) {
        // Slot words are unsigned: FFFF comes back from word() as -1, and the cast to T makes it
        // 65535 again.
        value = static_cast<T>(word(image, at));
        at += 2;
    }
};

}  // namespace

Bank Bank::fresh() {
    Bank bank;
    for (Row& row : bank.rows) row.posx = row.posy = fresh_position;
    bank.map = Map::fresh();
    return bank;
}

// Short images are accepted: 300 bytes of inf replace record 0 and the first 28 bytes of record 1,
// and the rest stays fresh. Bytes beyond the full size are ignored. The map stays fresh, as
// neither image carries it.
Bank Bank::from_images(std::span<const std::uint8_t> inf, std::span<const std::uint8_t> dat) {
    Bank fresh = Bank::fresh();
    Bytes whole_inf = fresh.inf_image(), whole_dat = fresh.dat_image();
    std::copy_n(inf.begin(), std::min(inf.size(), whole_inf.size()), whole_inf.begin());
    std::copy_n(dat.begin(), std::min(dat.size(), whole_dat.size()), whole_dat.begin());
    Bank bank = fresh;
    Cursor records{whole_inf};
    for (Record& r : bank.records) {
        for (std::int16_t* w : {&r.w, &r.h, &r.n, &r.c, &r.flag, &r.rowflag}) records.get16(*w);
        records.get(r.pixels);
        records.get(r.spare);
    }
    Cursor rows{whole_dat};
    for (Row& r : bank.rows) {
        rows.get(r.reserved1);
        rows.get16(r.posx);
        rows.get16(r.posy);
        rows.get(r.reserved2);
        rows.get16(r.objcount);
        rows.get(r.reserved3);
        for (int s = 0; s < row_objects; ++s) {
            rows.get16(r.slot_offset[s]);
            rows.get16(r.slot_segment[s]);
        }
    }
    return bank;
}

std::array<std::int16_t, bank_rows> Bank::objcounts() const {
    std::array<std::int16_t, bank_rows> counts{};
    for (int r = 0; r < bank_rows; ++r) counts[r] = rows[r].objcount;
    return counts;
}

void Bank::point_slots() {
    for (int r = 0; r < bank_rows; ++r)
        for (int s = 0; s < row_objects; ++s) {
            // Row 2, slot 3 gets 23 * 272 = 6256; the largest, 99 * 272 = 26928, still fits 16
            // bits.
            rows[r].slot_offset[s] = static_cast<std::uint16_t>((r * row_objects + s) * record_bytes);
            rows[r].slot_segment[s] = 0;
        }
}

Bytes Bank::inf_image() const {
    Bytes image;
    image.reserve(inf_bytes);
    for (const Record& r : records) {
        for (const int w : {r.w, r.h, r.n, r.c, r.flag, r.rowflag}) put16(image, w);
        put_bytes(image, r.pixels);
        put_bytes(image, r.spare);
    }
    return image;
}

Bytes Bank::dat_image() const {
    Bytes image;
    image.reserve(dat_bytes);
    for (const Row& r : rows) {
        put_bytes(image, r.reserved1);
        put16(image, r.posx);
        put16(image, r.posy);
        put_bytes(image, r.reserved2);
        put16(image, r.objcount);
        put_bytes(image, r.reserved3);
        // Offsets and segments live in two arrays but alternate in the image.
        for (int s = 0; s < row_objects; ++s) {
            put16(image, r.slot_offset[s]);
            put16(image, r.slot_segment[s]);
        }
    }
    return image;
}

Bytes Bank::std_image() const {
    Bytes image;
    image.reserve(std_bytes);
    // Records with flag 0 are written too, so object k starts at byte 256 * k.
    for (const Record& r : records) put_bytes(image, r.pixels);
    return image;
}

}  // namespace bankfile
