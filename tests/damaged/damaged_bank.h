#pragma once
// The three files a load reads, a sound set to start from, and what the editor must make of any
// set of them: the rules the damaged-file table checks the editor's behaviour against.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace damaged {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t record_bytes = 272, pixels_at = 12, flag_at = 8, row_bytes = 66, slots_at = 26;
constexpr std::size_t inf_bytes = 100 * record_bytes, dat_bytes = 10 * row_bytes;
constexpr int map_cells = 10000;

struct Files {
    std::string map;
    Bytes inf;
    Bytes dat;
};

// A set the editor could have saved: every object's pixels its own and never 0, flags 0 and 1,
// counters and the unused fields set, and a window full of objects and empty cells.
Files sound_set();

// The map as cells in file order (cell y * 100 + x), parsed strictly: nothing when it is not
// 10000 lines of one number each.
std::optional<std::vector<int>> parse_saved_map(const std::string& text);
std::string map_text(const std::vector<int>& cells);

// What a load of `bad` after a load of `before` must leave.
// Map cells: read as "%d" reads, up to the first thing that is no number; a number too big for
// the editor's 16 bits may come out as anything (nothing here), but the reading goes on after it.
std::vector<std::optional<int>> expected_map(const std::vector<int>& before, const std::string& bad);
// Records: all pixels cleared, then the .inf laid over them as far as it goes.
Bytes expected_inf(const Bytes& before, const Bytes& bad);
// Row table: the .dat laid over it as far as it goes, every slot then at its own record.
Bytes expected_dat(const Bytes& before, const Bytes& bad);

std::int16_t word(const Bytes& b, std::size_t at);
void put_word(Bytes& b, std::size_t at, int v);
Bytes record_pixels(const Bytes& inf, int object);

}  // namespace damaged
