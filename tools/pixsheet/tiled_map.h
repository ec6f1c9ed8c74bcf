#pragma once
// A map from Tiled, as far as the layout map needs it: its shape, its tilesets' first gids and
// the gids of its first tile layer. Reads TMX (Tiled's XML) and Tiled's JSON.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pixsheet {

// The layer data as the file holds it, decoded only once the map's shape has been accepted.
struct TiledLayerData {
    enum class Encoding { xml, csv, base64 } encoding = Encoding::csv;
    std::string compression;           // as the file names it; "" for none
    std::string text;                  // CSV or base64 text
    std::vector<std::uint32_t> gids;   // XML <tile> elements and JSON arrays: already numbers
    bool chunked = false;              // the chunks of an infinite map
};

struct TiledLayer {
    std::string name;
    int width = 0;
    int height = 0;
    TiledLayerData data;
};

struct TiledMap {
    std::string orientation;
    bool infinite = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> firstgids;  // of its tilesets, in the file's order
    int tile_layers = 0;                   // how many there are, in groups too
    TiledLayer first_layer;                // the first in the file's order, when there is one
};

enum class TiledFormat { tmx, json };

// .tmx, .tmj or .json (any case)
bool is_tiled_map_name(const std::filesystem::path& path);

// Throws InputError, naming the file, for anything that is not a Tiled map. The extension
// says which format: .tmx is TMX, the others JSON.
TiledMap read_tiled_map(const std::filesystem::path& path);
// The same for the text of a file; the InputError says what is wrong without a file name.
TiledMap parse_tiled_map(std::string_view text, TiledFormat format);

// The first tile layer's gids: exactly width x height of them, row by row. Throws InputError.
std::vector<std::uint32_t> layer_gids(const TiledLayer& layer);

}  // namespace pixsheet
