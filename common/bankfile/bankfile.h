#pragma once
// The editor's four bank files as byte images, for the programs around it (pixsheet) and the
// tests: where every field lies, the bank start-up leaves, the images and the map's text. It reads
// and writes no files: its users do that their own way.
// NAME.inf holds the 100 records, NAME.dat the row table, NAME.std the pixels alone and NAME.map
// the layout map as text. The editor's own file code keeps its own shape; this is the model the
// others share, so that they cannot disagree about a layout.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bankfile {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int object_side = 16;
inline constexpr int object_bytes = object_side * object_side;  // 256
inline constexpr int bank_rows = 10;
inline constexpr int row_objects = 10;
inline constexpr int object_count = bank_rows * row_objects;  // 100, object k = row * 10 + position

// One record of NAME.inf, 272 bytes: six 16-bit words, then shp, 260 bytes of which the first
// 256 are the pixels row by row.
inline constexpr std::size_t record_bytes = 272;
inline constexpr std::size_t w_at = 0, h_at = 2, n_at = 4, c_at = 6, flag_at = 8, rowflag_at = 10;
inline constexpr std::size_t pixels_at = 12;
inline constexpr std::size_t spare_at = pixels_at + object_bytes;  // shp bytes 256..259
inline constexpr std::size_t inf_bytes = object_count * record_bytes;  // 27200

// One row of NAME.dat, 66 bytes; the ten slots are far pointers, offset word then segment word.
inline constexpr std::size_t row_bytes = 66;
inline constexpr std::size_t posx_at = 10, posy_at = 12, objcount_at = 22, slots_at = 26;
inline constexpr std::size_t dat_bytes = bank_rows * row_bytes;  // 660

inline constexpr std::size_t std_bytes = object_count * object_bytes;  // 25600

// NAME.map: 10000 lines of "%d\n", row y outer, column x inner; rows 50..99 are never shown.
inline constexpr int map_side = 100;
inline constexpr int map_cells = map_side * map_side;
inline constexpr int shown_map_rows = 50;
// The line of NAME.map (from 0) that holds cell (x, y).
constexpr int map_line(int x, int y) { return map_side * y + x; }

// Little-endian 16-bit words of an image.
std::int16_t word(std::span<const std::uint8_t> image, std::size_t at);
void put_word(std::span<std::uint8_t> image, std::size_t at, int value);

// The layout map as the editor holds it, layarr[x][y]: one convention, whatever order the file has.
struct Map {
    std::array<std::int16_t, map_cells> cells{};  // [100 * x + y], as layarr

    std::int16_t& at(int x, int y) { return cells.at(static_cast<std::size_t>(map_side) * x + y); }
    std::int16_t at(int x, int y) const { return cells.at(static_cast<std::size_t>(map_side) * x + y); }
    bool operator==(const Map&) const = default;

    // As start-up leaves it: -1 (empty) in the rows the layout screen shows, 0 below.
    static Map fresh();
    // The file's text, each cell followed by `line_end`.
    std::string text(std::string_view line_end = "\n") const;
    // A map file as the editor writes it, read strictly: nothing unless it is 10000 lines of one
    // number each.
    static std::optional<Map> parse(std::string_view text);
};

using Pixels = std::array<std::uint8_t, object_bytes>;  // 16 x 16, row by row

// One record of NAME.inf, every byte of it.
struct Record {
    std::int16_t w = 0, h = 0, n = 0, c = 0;  // unused by the editor, kept as they come
    std::int16_t flag = 0;                     // 1: the object holds data
    std::int16_t rowflag = 0;                  // unused, kept
    Pixels pixels{};                           // shp bytes 0..255
    std::array<std::uint8_t, 4> spare{};       // shp bytes 256..259
    bool operator==(const Record&) const = default;
};

// One row of NAME.dat, every byte of it.
struct Row {
    std::array<std::uint8_t, 10> reserved1{};
    std::int16_t posx = 0, posy = 0;
    std::array<std::uint8_t, 8> reserved2{};
    std::int16_t objcount = 0;
    std::array<std::uint8_t, 2> reserved3{};
    std::array<std::uint16_t, row_objects> slot_offset{}, slot_segment{};
    bool operator==(const Row&) const = default;
};

// A bank as its files hold it.
struct Bank {
    std::array<Record, object_count> records{};  // object k = row * 10 + position
    std::array<Row, bank_rows> rows{};
    Map map;

    // As start-up leaves it: every record 0, each row at posx and posy 100 with no objects
    // counted, the fresh map. The slots are 0, as anyone but the editor writes them.
    static Bank fresh();
    // Images laid over a fresh bank as far as they go; every byte of them is kept.
    static Bank from_images(std::span<const std::uint8_t> inf, std::span<const std::uint8_t> dat);

    Record& at(int row, int position) { return records.at(row_objects * row + position); }
    const Record& at(int row, int position) const { return records.at(row_objects * row + position); }
    std::array<std::int16_t, bank_rows> objcounts() const;
    // Every slot at its own record's offset in the object block, segment 0, as the editor's save
    // writes them.
    void point_slots();

    Bytes inf_image() const;
    Bytes dat_image() const;
    Bytes std_image() const;  // the pixels of every record
    bool operator==(const Bank&) const = default;
};

}  // namespace bankfile
