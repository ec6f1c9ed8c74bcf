#pragma once
// A Tiled map as the editor's layout map: the first tile layer's tiles fill map rows 0..49 from
// the top-left corner, each cell its tile's gid less the first tileset's firstgid, an empty
// tile -1; what the layer does not cover stays as a fresh editor has it.

#include "layout_map.h"
#include "tiled_map.h"

namespace pixsheet {

// Throws InputError (without the file's name) for what the layout cannot hold: a map larger than
// 100 x 50, one that is infinite or not orthogonal, a flipped or rotated tile, a gid that is not
// one of the first tileset's 100 objects.
LayoutMap layout_from_tiled(const TiledMap& tiled);

}  // namespace pixsheet
