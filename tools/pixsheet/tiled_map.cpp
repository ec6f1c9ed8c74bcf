/*
 * Turns a Tiled map file, or its text, into a TiledMap, and a map's first tile layer into a flat
 * list of gids. read_tiled_map loads the bytes and passes them to parse_tiled_map, which runs
 * TmxReader for TMX or parse_tiled_json for JSON. TmxReader is driven by expat's callbacks and
 * fills its map as elements open and close. Layer data is kept as the file encodes it until
 * layer_gids is called, so a caller can check the map's shape first. Problems leave as InputError,
 * with the path added only by read_tiled_map.
 */
#include "tiled_map.h"

#include <expat.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "file_names.h"
#include "input_file.h"
#include "layer_data.h"
#include "tiled_json.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

// A 100 x 50 map takes a few hundred kilobytes at most, as XML tiles; a file far larger is
// not a map for the layout.
constexpr std::uintmax_t largest_map_file = 16u << 20;
// TMX elements nested deeper than this are refused (layer groups in groups, as JSON's).
constexpr std::size_t deepest_elements = deepest_layer_groups;

InputBytes read_map_file(const fs::path& path) {
    InputBytes input = read_input(path, largest_map_file);
    // The limit is inclusive: a file of exactly 16 MiB passes, one byte more is refused.
    if (input.size > largest_map_file) throw InputError(path.string() + ": too large for a Tiled map of the layout");
    return input;
}

// Raised inside the readers; the caller puts the file's name in front.
struct NotAMap : std::runtime_error {
    explicit NotAMap(const std::string& what) : std::runtime_error(what) {}
};

// The whole text must be the number. "12px" stops from_chars before the end, "" and " 12" do not
// start with a digit, and a value too large for T sets ec; all are refused. The sign depends on T:
// "-5" is read as an int but refused as a uint32_t. A missing attribute arrives here as "" and so
// is refused too.
template <typename T>
T number_text(std::string_view text, std::string_view what) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty())
        throw NotAMap(std::string(what) + " is '" + std::string(text) + "', not a whole number");
    return value;
}

// --- TMX ----------------------------------------------------------------------------------

class TmxReader {
public:
    TiledMap map;

    void parse(std::string_view text) {
        // XML_Parse takes the length as an int, so the cast below must not overflow.
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw NotAMap("too large for a TMX file");
        // The unique_ptr frees the parser on the throwing paths too. Naming UTF-8 here overrides
        // the encoding the document declares.
        const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
        if (!parser) throw InputError("out of memory");
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, on_start, on_end);
        XML_SetCharacterDataHandler(parser_, on_text);
        // An entity may stand for any amount of text: a small file could grow without bound.
        XML_SetEntityDeclHandler(parser_, on_entity);
        // The text goes in as one final piece, so a document cut short is an error. When a
        // callback stopped the parse, expat reports only an abort, so problem_ is looked at first.
        if (XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK) {
            if (!problem_.empty()) throw NotAMap(problem_);
            throw NotAMap("not a TMX file (line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                          XML_ErrorString(XML_GetErrorCode(parser_)) + ")");
        }
        if (!seen_map_) throw NotAMap("not a TMX file (no <map> element)");
    }

private:
    XML_Parser parser_ = nullptr;
    std::string problem_;
    std::vector<std::string> open_;  // the elements we are inside, outermost first
    bool seen_map_ = false;
    // For a layer directly in <map>, open_ holds 1 element when the layer starts, so this becomes
    // 2: the size of open_ while directly inside that layer.
    std::size_t first_layer_depth_ = 0;  // open_.size() inside the first <layer>, 0 when not in it

    // Expat passes names and values alternately, ended by a null. The returned view points into
    // expat's memory and must be copied to outlive the callback. A missing attribute and an empty
    // one both give an empty view; has_attribute tells them apart.
    static std::string_view attribute(const XML_Char** attributes, std::string_view name) {
        for (std::size_t i = 0; attributes[i]; i += 2)
            if (name == attributes[i]) return attributes[i + 1];
        return {};
    }

    static bool has_attribute(const XML_Char** attributes, std::string_view name) {
        for (std::size_t i = 0; attributes[i]; i += 2)
            if (name == attributes[i]) return true;
        return false;
    }

    // True only directly inside <data>: with the layer at depth 2, open_ must hold 3 elements.
    // Inside a <chunk> it holds 4, so a chunk's text and tiles are not collected.
    bool in_first_layer_data() const {
        return first_layer_depth_ != 0 && open_.size() == first_layer_depth_ + 1 && open_.back() == "data";
    }

    void start(std::string_view name, const XML_Char** attributes) {
        // What each open element costs (here and in expat) stays small however the file nests.
        if (open_.size() == deepest_elements)
            throw NotAMap("not a TMX file (elements nested more than " + std::to_string(deepest_elements) + " deep)");
        // This view points into open_, so it must not be used after the emplace_back at the end,
        // which may move the strings.
        const std::string_view parent = open_.empty() ? std::string_view{} : std::string_view(open_.back());
        if (open_.empty()) {
            if (name != "map") throw NotAMap("not a Tiled map (its XML root is <" + std::string(name) + ">)");
            seen_map_ = true;
            map.orientation = attribute(attributes, "orientation");
            map.infinite = attribute(attributes, "infinite") == "1";
            map.width = number_text<int>(attribute(attributes, "width"), "the map's width");
            map.height = number_text<int>(attribute(attributes, "height"), "the map's height");
        } else if (name == "tileset" && parent == "map") {
            map.firstgids.push_back(number_text<std::uint32_t>(attribute(attributes, "firstgid"), "a tileset's firstgid"));
        } else if (name == "layer" && (parent == "map" || parent == "group")) {
            // Each tile layer is counted, but only the first one fills first_layer.
            if (++map.tile_layers == 1) {
                TiledLayer& layer = map.first_layer;
                layer.name = attribute(attributes, "name");
                // A layer without its own width takes the map's, while an empty width="" is
                // refused as not a number.
                layer.width = has_attribute(attributes, "width")
                                  ? number_text<int>(attribute(attributes, "width"), "the layer's width")
                                  : map.width;
                layer.height = has_attribute(attributes, "height")
                                   ? number_text<int>(attribute(attributes, "height"), "the layer's height")
                                   : map.height;
                first_layer_depth_ = open_.size() + 1;
            }
        } else if (name == "data" && first_layer_depth_ != 0 && open_.size() == first_layer_depth_) {
            TiledLayerData& data = map.first_layer.data;
            const std::string_view encoding = attribute(attributes, "encoding");
            // In TMX a missing encoding means one <tile> element for each cell.
            if (encoding.empty()) data.encoding = TiledLayerData::Encoding::xml;
            else if (encoding == "csv") data.encoding = TiledLayerData::Encoding::csv;
            else if (encoding == "base64") data.encoding = TiledLayerData::Encoding::base64;
            else
                throw NotAMap("layer data encoded as '" + std::string(encoding) +
                              "', which pixsheet cannot read (csv, base64 and XML tiles it can)");
            data.compression = attribute(attributes, "compression");
        } else if (in_first_layer_data()) {
            if (name == "chunk") map.first_layer.data.chunked = true;
            if (name == "tile") {
                // A <tile> without a gid is an empty cell. It still needs its 0, or the later
                // tiles would shift and the count would fall short.
                const std::string_view gid = attribute(attributes, "gid");
                map.first_layer.data.gids.push_back(gid.empty() ? 0 : number_text<std::uint32_t>(gid, "a tile's gid"));
            }
        }
        // Pushed last, so that the checks above see only the ancestors of the new element.
        open_.emplace_back(name);
    }

    void end() {
        // Must come before the pop: at the first layer's end tag, open_ still includes that layer.
        if (open_.size() == first_layer_depth_) first_layer_depth_ = 0;  // the other layers are not read
        open_.pop_back();
    }

    void text(std::string_view chars) {
        // Expat may deliver one run of text in several calls, so the pieces are appended.
        if (in_first_layer_data()) map.first_layer.data.text += chars;
    }

    // Expat calls C functions; a problem stops the parse and is kept for the message. A stopped
    // parser may still report the end of an empty element: nothing after the problem counts.
    template <typename F>
    static void guarded(void* self, F&& f) {
        // No exception may unwind through expat's C frames, so each one ends here as a message
        // that parse() throws again.
        auto* reader = static_cast<TmxReader*>(self);
        if (!reader->problem_.empty()) return;
        try {
            f(*reader);
        } catch (const std::exception& e) {
            reader->problem_ = e.what();
            XML_StopParser(reader->parser_, XML_FALSE);
        }
    }
    static void on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
        guarded(self, [&](TmxReader& r) { r.start(name, attributes); });
    }
    static void on_end(void* self, const XML_Char*) {
        guarded(self, [](TmxReader& r) { r.end(); });
    }
    static void on_entity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
        guarded(self, [](TmxReader&) { throw NotAMap("not a TMX file (it declares entities, which Tiled never writes)"); });
    }
    static void on_text(void* self, const XML_Char* chars, int length) {
        guarded(self, [&](TmxReader& r) { r.text(std::string_view(chars, static_cast<std::size_t>(length))); });
    }
};

}  // namespace

bool is_tiled_map_name(const fs::path& path) {
    const std::string ext = lower_extension(path);
    return ext == ".tmx" || ext == ".tmj" || ext == ".json";
}

// NotAMap is private to this source, so it is turned into InputError here; an InputError from
// either reader passes through unchanged.
TiledMap parse_tiled_map(std::string_view text, TiledFormat format) {
    try {
        if (format == TiledFormat::tmx) {
            TmxReader reader;
            reader.parse(text);
            // A member is not moved implicitly on return; without std::move the layer's text and
            // gids would be copied.
            return std::move(reader.map);
        }
        return parse_tiled_json(text);
    } catch (const NotAMap& e) {
        throw InputError(e.what());
    }
}

TiledMap read_tiled_map(const fs::path& path) {
    const InputBytes input = read_map_file(path);
    // The view borrows the bytes of input, which must stay alive until parsing ends; the TiledMap
    // owns its strings.
    const std::string_view text(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    try {
        return parse_tiled_map(text, lower_extension(path) == ".tmx" ? TiledFormat::tmx : TiledFormat::json);
    } catch (const InputError& e) {
        throw InputError(path.string() + ": " + e.what());
    }
}

std::vector<std::uint32_t> layer_gids(const TiledLayer& layer) {
    // Expects a width and height already accepted as not negative, since a cast of -1 gives a huge
    // count. A 100 x 50 layer needs 5000 gids.
    const std::size_t count = static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height);
    const TiledLayerData& data = layer.data;
    switch (data.encoding) {
        case TiledLayerData::Encoding::xml:
            // These gids were gathered without regard to the layer's size, so the count is checked
            // here; the other encodings pass it to their decoders.
            if (data.gids.size() != count)
                throw InputError("the first tile layer holds " + std::to_string(data.gids.size()) + " tiles; it has " +
                                 std::to_string(count));
            return data.gids;
        case TiledLayerData::Encoding::csv:
            if (!data.compression.empty())
                throw InputError("CSV layer data compressed with '" + data.compression + "', which Tiled never writes");
            return csv_gids(data.text, count);
        case TiledLayerData::Encoding::base64: return base64_gids(data.text, layer_compression(data.compression), count);
    }
    // Each enumerator returns or throws above; this is reached only by a value outside the enum.
    return {};
}

}  // namespace pixsheet
