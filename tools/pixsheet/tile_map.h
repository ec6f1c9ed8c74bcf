#pragma once
// The layout map as a picture, and as a tile map for Tiled (TMX, its XML format).

#include <optional>
#include <string>
#include <string_view>

#include "bank_files.h"
#include "layout_map.h"
#include "palette.h"

namespace pixsheet {

// The part of the map the layout screen can show: 100 x 50 cells, 1600 x 800 pixels.
inline constexpr int layout_columns = map_columns;
inline constexpr int layout_rows = shown_map_rows;

// Map cells (0..columns-1, 0..rows-1) drawn as the layout window draws them: each its object's
// 16 x 16 pixels, colour 0 included; a cell that holds no object is all colour 0.
IndexedImage render_cells(const LayoutMap& map, const Bank& bank, int columns, int rows);

// Whether an XML attribute can hold this text: UTF-8, with no control character but tab, line
// feed and carriage return (which it holds as character references).
bool xml_can_hold(std::string_view text);

// The tileset of the bank: 100 tiles of 16 x 16 in 10 columns, cut from the sheet (10 x 10
// objects, no gaps) in the file `image`, named relative to the file that holds the tileset. Its
// `name` is only a label: what XML cannot hold becomes U+FFFD there; `image` must be one
// xml_can_hold takes. With `trans`, Tiled shows that colour of the sheet see-through.
struct Tileset {
    std::string_view name;
    std::string_view image;
    std::optional<pixels::Rgb> trans;
};

// An orthogonal 100 x 50 map of 16 x 16 tiles with one CSV layer, and the tileset, first gid 1:
// a tile's gid is its object number + 1; a cell that holds no object is 0. The tileset is in the
// map, or with `tsx_source` (named relative to the map; xml_can_hold must take it) in a file of
// its own that tsx_text makes.
std::string tmx_text(const LayoutMap& map, const Tileset& tileset);
std::string tmx_text(const LayoutMap& map, std::string_view tsx_source);
std::string tsx_text(const Tileset& tileset);

}  // namespace pixsheet
