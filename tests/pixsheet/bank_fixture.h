#pragma once
// Objects and files to test with, laid out by the shared model of the editor's files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bankfile/bankfile.h"
#include "pixels/pixels.h"

namespace pixsheet_test {

using Object = std::array<std::uint8_t, 256>;
using Objects = std::array<Object, 100>;

// Every index 0..255 in most objects, some objects empty, one with only its first pixel set
// and one with only its last.
Objects sample_objects();
bool has_pixels(const Object& object);

std::vector<std::uint8_t> std_bytes(const Objects& objects);
// The .inf records as the editor writes them: w, h, n, c, rowflag and shp bytes 256..259 all 0.
std::vector<std::uint8_t> inf_bytes(const Objects& objects, const std::array<bool, 100>& flags);
std::array<bool, 100> flags_by_pixels(const Objects& objects);
// The row table of a fresh bank with objcount = objects in the row whose flag is set, and each
// obj slot holding its record's offset in the object block.
std::vector<std::uint8_t> dat_bytes(const std::array<bool, 100>& flags);

// A map file: cells.at(x, y), one "%d\n" a cell, as the shared model has it.
using MapCells = bankfile::Map;
inline MapCells fresh_map() { return bankfile::Map::fresh(); }
inline std::string map_text(const MapCells& cells, const char* line_end = "\n") { return cells.text(line_end); }

// The default VGA palette at 8 bits a channel, as a PNG should carry it.
const std::vector<pixels::Rgb>& vga_palette();

}  // namespace pixsheet_test
