#pragma once
// The editor's layout map, NAME.map: 10000 lines of "%d\n", map row y outer (0..99), column x
// inner (0..99). A cell holds an object number 0..99, or a negative value for an empty cell. The
// editor keeps any 16-bit value a map file gave it and saves it again; it draws a cell above 99,
// which names no object, as it draws an empty one.

#include <cstdint>
#include <filesystem>
#include <string>

#include "bankfile/bankfile.h"

namespace pixsheet {

inline constexpr int map_columns = bankfile::map_side;
inline constexpr int map_rows = bankfile::map_side;
// The layout screen scrolls over rows 0..49 only; the rest is never shown.
inline constexpr int shown_map_rows = bankfile::shown_map_rows;
inline constexpr int last_object = 99;

// Whether a cell shows an object; any other value shows as empty.
constexpr bool holds_object(int cell) { return cell >= 0 && cell <= last_object; }

// Cells by at(x, y), the shared model's.
using LayoutMap = bankfile::Map;

// Any white space separates the numbers (lines ending in CR LF read the same). Anything but
// 10000 numbers, or a number outside the 16 bits of a cell, is refused: the editor never writes
// them.
LayoutMap read_layout_map(const std::filesystem::path& path);

// The map the editor saves from a fresh bank: -1 in rows 0..49, 0 in rows 50..99.
LayoutMap fresh_layout_map();
std::string layout_map_text(const LayoutMap& map);

}  // namespace pixsheet
