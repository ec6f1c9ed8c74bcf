#pragma once
// The three files a load reads, a sound set to start from, and what the editor must make of any
// set of them: the rules the damaged-file table checks the editor's behaviour against.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bankfile/bankfile.h"

namespace damaged {

using bankfile::Bytes;
using bankfile::dat_bytes;
using bankfile::flag_at;
using bankfile::inf_bytes;
using bankfile::map_cells;
using bankfile::pixels_at;
using bankfile::put_word;
using bankfile::record_bytes;
using bankfile::row_bytes;
using bankfile::slots_at;
using bankfile::word;

struct Files {
    std::string map;
    Bytes inf;
    Bytes dat;
};

// A set the editor could have saved: every object's pixels its own and never 0, flags 0 and 1,
// counters and the unused fields set, and a window full of objects and empty cells.
Files sound_set();

// What a load of `bad` after a load of `before` must leave.
// Map cells, [100 * x + y] as the map's: read as "%d" reads, up to the first thing that is no
// number; a number too big for the editor's 16 bits may come out as anything (nothing here), but
// the reading goes on after it.
std::vector<std::optional<int>> expected_map(const bankfile::Map& before, const std::string& bad);
// Records: all pixels cleared, then the .inf laid over them as far as it goes.
Bytes expected_inf(const Bytes& before, const Bytes& bad);
// Row table: the .dat laid over it as far as it goes, every slot then at its own record.
Bytes expected_dat(const Bytes& before, const Bytes& bad);

Bytes record_pixels(const Bytes& inf, int object);

}  // namespace damaged
