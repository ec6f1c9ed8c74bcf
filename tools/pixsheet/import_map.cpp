/*
 * Turns a Tiled map into the editor's text layout map and writes it as a .map file. import_map
 * reads the source, layout_from_tiled checks its shape, decodes the first layer's gids and lays
 * them over a fresh map cell by cell, and the text goes out through OutputFiles. The shape check
 * has to come first, because the copying goes by the layer's own width and height and tests no
 * bounds itself. What cannot be held is refused with InputError, so a refused map writes nothing.
 */
#include "import_map.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bank_files.h"
#include "commands.h"
#include "errors.h"
#include "output_files.h"
#include "terminal_text.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

// The top bits of a gid say how the tile is flipped or turned; the editor has no such thing.
constexpr std::uint32_t transform_bits = 0xF0000000u;

std::string size_text(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::string tile_at(int x, int y) { return "the tile at x " + std::to_string(x) + ", y " + std::to_string(y); }

// The file states a size for the map and another for the layer, so both are checked; the copying
// uses the layer's.
void check_shape(const TiledMap& tiled) {
    if (tiled.orientation != "orthogonal")
        throw InputError((tiled.orientation.empty() ? std::string("the map names no orientation")
                                                    : "the map is " + tiled.orientation) +
                         "; only orthogonal maps are imported, as the layout is a grid of square cells");
    if (tiled.infinite) throw InputError("an infinite map; only a map of a fixed size (up to 100 x 50 tiles) is imported");
    // Rows are held to the 50 shown, not the 100 stored: 100 x 50 passes, 100 x 51 does not, as
    // its last row would never be seen.
    const auto too_large = [](int width, int height) { return width > map_columns || height > shown_map_rows; };
    if (tiled.width < 0 || tiled.height < 0)
        throw InputError("the map's size is " + size_text(tiled.width, tiled.height) + " tiles, which is no size");
    if (too_large(tiled.width, tiled.height))
        throw InputError("the map is " + size_text(tiled.width, tiled.height) + " tiles; the layout holds at most " +
                         size_text(map_columns, shown_map_rows));
    if (tiled.tile_layers == 0) throw InputError("the map has no tile layer");
    const TiledLayer& layer = tiled.first_layer;
    if (layer.data.chunked) throw InputError("the first tile layer is kept in chunks, as only an infinite map's is");
    // A width or height of 0 passes and leaves layout_from_tiled nothing to copy.
    if (layer.width < 0 || layer.height < 0)
        throw InputError("the first tile layer's size is " + size_text(layer.width, layer.height) + " tiles, which is no size");
    if (too_large(layer.width, layer.height))
        throw InputError("the first tile layer is " + size_text(layer.width, layer.height) +
                         " tiles; the layout holds at most " + size_text(map_columns, shown_map_rows));
}

// The cell for one gid; the objects are the first tileset's first 100 tiles.
std::int16_t cell_of(std::uint32_t gid, const std::vector<std::uint32_t>& firstgids, int x, int y) {
    // Gid 0 is an empty cell in any map, so it is answered before the tilesets are looked at; an
    // empty layer needs none.
    if (gid == 0) return -1;
    // Tested before the ranges: a flipped tile 5 is 0x80000005 and would otherwise be reported as
    // a gid past the objects.
    if ((gid & transform_bits) != 0)
        throw InputError(tile_at(x, y) + " is flipped or rotated; the editor places its objects only as drawn");
    if (firstgids.empty()) throw InputError(tile_at(x, y) + " has gid " + std::to_string(gid) + ", but the map has no tileset");
    // Relies on the caller's ascending sort: the front is the lowest firstgid, and [1] is where
    // the first tileset's gids end.
    const std::uint32_t first = firstgids.front();
    // Also keeps the unsigned gid - first below from wrapping round.
    if (gid < first)
        throw InputError(tile_at(x, y) + " has gid " + std::to_string(gid) + ", which no tileset holds (the first starts at " +
                         std::to_string(first) + ")");
    // With firstgids 1 and 65, gid 70 is only 69 above the first and would pass for object 69,
    // though it is the second tileset's tile. Gids 100 or more above the first are left to the
    // next test.
    if (firstgids.size() > 1 && gid >= firstgids[1] && gid - first < static_cast<std::uint32_t>(object_count))
        throw InputError(tile_at(x, y) + " has gid " + std::to_string(gid) +
                         ", from another tileset than the first; the objects are the first tileset's tiles");
    // With a first gid of 1, gids 1 to 100 become objects 0 to 99 and 101 is refused. The sum in
    // the message is 64 bits wide, so that a firstgid near the top of 32 bits does not wrap.
    if (gid - first >= static_cast<std::uint32_t>(object_count))
        throw InputError(tile_at(x, y) + " has gid " + std::to_string(gid) + ", past the 100 objects (gids " +
                         std::to_string(first) + " to " + std::to_string(std::uint64_t{first} + object_count - 1) + ")");
    return static_cast<std::int16_t>(gid - first);
}

}  // namespace

LayoutMap layout_from_tiled(const TiledMap& tiled) {
    check_shape(tiled);
    const TiledLayer& layer = tiled.first_layer;
    const std::vector<std::uint32_t> gids = layer_gids(layer);
    std::vector<std::uint32_t> firstgids = tiled.firstgids;
    // cell_of takes the first two entries as the lowest, whatever order the file lists its
    // tilesets in.
    std::sort(firstgids.begin(), firstgids.end());
    LayoutMap map = fresh_layout_map();
    // Gids lie row after row: in a layer 20 wide, x 3, y 2 is gid number 43.
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            map.at(x, y) = cell_of(gids[static_cast<std::size_t>(y) * layer.width + x], firstgids, x, y);
    return map;
}

void import_map(const CommandLine& line) {
    const fs::path source = line.operands[0];
    OutputFiles out(line.force);
    // Named before the output is added, as OutputFiles::add compares a path only with the inputs
    // it already knows.
    out.add_input(source);
    const TiledMap tiled = read_tiled_map(source);
    LayoutMap map;
    // layout_from_tiled knows no file name, so its errors get the path put in front here.
    try {
        map = layout_from_tiled(tiled);
    } catch (const InputError& e) {
        throw InputError(source.string() + ": " + e.what());
    }
    const std::string text = layout_map_text(map);
    // The ending is appended, not exchanged: "level.1" becomes "level.1.map".
    out.add(line.operands[1] + ".map", std::vector<std::uint8_t>(text.begin(), text.end()));
    out.commit();
    // Said only after the commit, so the note never speaks of a map that was not written.
    if (tiled.tile_layers > 1) {
        const std::string& name = tiled.first_layer.name;
        const std::string line = source.string() + ": " + std::to_string(tiled.tile_layers) + " tile layers; only the first" +
                                 (name.empty() ? "" : ", '" + name + "',") + " was taken";
        std::fprintf(stderr, "pixsheet: %s\n", for_terminal(line).c_str());
    }
}

}  // namespace pixsheet
