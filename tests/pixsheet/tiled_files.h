#pragma once
// Tiled maps as the tests write them: the layer data in each of Tiled's layer formats, a map
// file around it in TMX or JSON, and a map that pixsheet wrote put into another format.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace pixsheet_test {

enum class LayerFormat { csv, base64, zlib, gzip, zstd, xml };

struct LayerFormatName {
    LayerFormat format;
    const char* name;         // for test names
    const char* encoding;     // as TMX and JSON name it; "" for XML tiles
    const char* compression;  // "" for none
};
const std::vector<LayerFormatName>& layer_formats();
// For test names that stay the same from one build to the next.
inline void PrintTo(const LayerFormatName& format, std::ostream* out) { *out << format.name; }
const LayerFormatName& format_name(LayerFormat format);

using Gids = std::vector<std::uint32_t>;

// <data ...>...</data> in TMX.
std::string tmx_data(LayerFormat format, const Gids& gids);
// The "encoding", "compression" and "data" members of a JSON tile layer, without braces. XML
// tiles have no JSON form: they come out as CSV, as Tiled writes them.
std::string json_data(LayerFormat format, const Gids& gids);

struct LayerText {
    std::string name;
    int width = 0, height = 0;
    std::string data;  // tmx_data or json_data
};

// A whole map. `map_attributes` stands in for orientation and infinite where a test wants
// other ones (TMX attributes, or JSON members with their trailing comma).
std::string tmx_map(int width, int height, const std::vector<std::uint32_t>& firstgids,
                    const std::vector<LayerText>& layers,
                    const std::string& map_attributes = "orientation=\"orthogonal\" infinite=\"0\"");
std::string json_map(int width, int height, const std::vector<std::uint32_t>& firstgids,
                     const std::vector<LayerText>& layers,
                     const std::string& map_members = "\"orientation\":\"orthogonal\", \"infinite\":false,");

// The gids of the CSV layer of a TMX file that pixsheet wrote, and that file with the layer
// given in another format.
Gids csv_layer_gids(const std::string& tmx);
std::string with_layer_format(const std::string& tmx, LayerFormat format);

}  // namespace pixsheet_test
