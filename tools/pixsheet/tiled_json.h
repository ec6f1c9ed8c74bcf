#pragma once
// Tiled's JSON maps (.tmj, .json), read as a stream of events: what the layout needs is kept as
// it goes by, the rest is passed over, so that a map costs little more than its own size however
// its values nest.

#include <string_view>

#include "tiled_map.h"

namespace pixsheet {

// Layer groups nested deeper than this are refused: no map Tiled makes comes near it.
inline constexpr int deepest_layer_groups = 1000;

// Throws InputError, without a file name, for anything that is not a Tiled map.
TiledMap parse_tiled_json(std::string_view text);

}  // namespace pixsheet
