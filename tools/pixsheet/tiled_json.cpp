#include "tiled_json.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"

namespace pixsheet {

namespace {

using nlohmann::json;

// A field as the file gave it: a scalar as it is, a list or an object as an empty one (what it
// held is not kept).
using Field = std::optional<json>;

// A value as a message shows it.
std::string shown(const json& value) {
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return value.dump();
}

template <typename T>
T whole_number(const Field& field, const std::string& what) {
    if (!field) throw InputError("not a Tiled map (" + what + " is missing)");
    const json& v = *field;
    if (!v.is_number_integer() || (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<T>::max()
                                                           : v.get<std::int64_t>() < std::numeric_limits<T>::min()))
        throw InputError(what + " is " + shown(v) + ", not a whole number");
    return v.get<T>();
}

std::string text_of(const Field& field) { return field && field->is_string() ? field->get<std::string>() : std::string{}; }

// The first tile layer as far as it is known at its end; the map's size stands in for a width
// or height it does not give, once that is known.
struct FirstLayer {
    TiledLayer layer;
    bool own_width = false, own_height = false;
};

// What walking a run of layers in the file's order finds (groups walked into where they stand):
// how many tile layers, the first of them, and the first problem, both as things stand when no
// tile layer came before the run (then the first one's fields count) and when one did.
struct Walk {
    int tile_layers = 0;
    std::optional<FirstLayer> first;
    std::optional<std::string> problem_if_first, problem_if_later;

    static Walk problem(std::string what) {
        Walk w;
        w.problem_if_first = what;
        w.problem_if_later = std::move(what);
        return w;
    }
    // The run goes on with `next`.
    void then(Walk&& next) {
        if (!problem_if_first) problem_if_first = tile_layers > 0 ? next.problem_if_later : std::move(next.problem_if_first);
        if (!problem_if_later) problem_if_later = std::move(next.problem_if_later);
        if (!first) first = std::move(next.first);
        tile_layers += next.tile_layers;
    }
};

struct LayerFields {
    Field type, name, width, height, compression, encoding;
    bool chunks = false;
    enum class Data { none, list, text, other } data = Data::none;
    std::vector<std::uint32_t> gids;  // a list: its gids up to the first that is none
    std::optional<std::string> not_a_gid;
    std::string text;
    std::optional<Walk> layers;  // a list of layers inside it
    bool layers_not_a_list = false;
};

// The layer as the walk counts it, at its end.
Walk walk_of(LayerFields& f) {
    const std::string type = text_of(f.type);
    if (type == "group") {
        if (f.layers_not_a_list) return Walk::problem("not a Tiled map (its layers are not a list)");
        return f.layers ? std::move(*f.layers) : Walk{};
    }
    if (type != "tilelayer") return {};
    Walk w;
    w.tile_layers = 1;
    FirstLayer first;
    first.layer.name = text_of(f.name);
    try {
        if ((first.own_width = f.width.has_value())) first.layer.width = whole_number<int>(f.width, "the layer's width");
        if ((first.own_height = f.height.has_value())) first.layer.height = whole_number<int>(f.height, "the layer's height");
        TiledLayerData& data = first.layer.data;
        data.chunked = f.chunks;
        data.compression = text_of(f.compression);
        const std::string encoding = text_of(f.encoding);
        if (!data.chunked) {
            if (f.data == LayerFields::Data::none) throw InputError("the first tile layer has no data");
            if (encoding == "base64") {
                if (f.data != LayerFields::Data::text) throw InputError("the first tile layer's base64 data is not a string");
                data.encoding = TiledLayerData::Encoding::base64;
                data.text = std::move(f.text);
            } else if (encoding.empty() || encoding == "csv") {
                if (f.data != LayerFields::Data::list) throw InputError("the first tile layer's data is not a list of gids");
                if (f.not_a_gid) throw InputError("the first tile layer's data holds " + *f.not_a_gid + ", which is no gid");
                data.encoding = TiledLayerData::Encoding::xml;  // numbers already, as XML tiles are
                data.gids = std::move(f.gids);
            } else {
                throw InputError("layer data encoded as '" + encoding + "', which pixsheet cannot read (csv and base64 it can)");
            }
        }
    } catch (const InputError& e) {
        w.problem_if_first = e.what();
    }
    w.first = std::move(first);
    return w;
}

// The events of the parse, turned into the map. Only the values the layout needs are kept;
// everything else is passed over with a count of how deep in it the parse is.
class JsonMapReader final : public nlohmann::json_sax<json> {
public:
    TiledMap map() {
        if (!root_is_object_ || !map_.layers_given || (map_.type && *map_.type != "map"))
            throw InputError("not a Tiled map (no map object with layers)");
        TiledMap map;
        map.orientation = text_of(map_.orientation);
        if (map_.infinite && !map_.infinite->is_boolean())
            throw InputError(std::string("not a Tiled map (type must be boolean, but is ") + map_.infinite->type_name() + ")");
        map.infinite = map_.infinite && map_.infinite->get<bool>();
        map.width = whole_number<int>(map_.width, "the map's width");
        map.height = whole_number<int>(map_.height, "the map's height");
        if (map_.tilesets_not_a_list) throw InputError("not a Tiled map (its tilesets are not a list)");
        if (map_.tileset_problem) throw InputError(*map_.tileset_problem);
        map.firstgids = std::move(map_.firstgids);
        if (map_.layers_not_a_list) throw InputError("not a Tiled map (its layers are not a list)");
        Walk& walk = map_.layers;
        if (walk.problem_if_first) throw InputError(*walk.problem_if_first);
        map.tile_layers = walk.tile_layers;
        if (walk.first) {
            map.first_layer = std::move(walk.first->layer);
            if (!walk.first->own_width) map.first_layer.width = map.width;
            if (!walk.first->own_height) map.first_layer.height = map.height;
        }
        return map;
    }
    const std::string& stopped() const { return stopped_; }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t&) override { return scalar(nullptr); }  // only in binary formats
    bool key(string_t& k) override {
        if (skipping_ == 0) frames_.back().key = std::move(k);
        return true;
    }
    bool start_object(std::size_t) override { return start(true); }
    bool start_array(std::size_t) override { return start(false); }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // The library's text starts with its own tag; what follows it is the useful part.
        std::string what = e.what();
        if (const auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        stopped_ = "not a JSON file (" + what + ")";
        return false;
    }

private:
    enum class In { top, map, tilesets, tileset, layers, layer, data };
    struct Frame {
        In in;
        std::string key;  // in an object: the key of the value that comes next
        Walk walk;        // layers
        LayerFields layer;
        Field firstgid;   // tileset
    };
    struct MapFields {
        Field type, orientation, infinite, width, height;
        bool tilesets_not_a_list = false;
        std::vector<std::uint32_t> firstgids;
        std::optional<std::string> tileset_problem;
        bool layers_given = false, layers_not_a_list = false;
        Walk layers;
    };

    // A value where a frame of ours is: a scalar, or a list or object about to start (an empty
    // one stands for it). True when what it holds is to be read into a frame of its own.
    bool value(json v) {
        Frame& f = frames_.back();
        const bool list = v.is_array(), object = v.is_object();
        switch (f.in) {
            case In::top:
                root_is_object_ = object;
                return object && push(In::map);
            case In::map:
                if (f.key == "type") map_.type = std::move(v);
                else if (f.key == "orientation") map_.orientation = std::move(v);
                else if (f.key == "infinite") map_.infinite = std::move(v);
                else if (f.key == "width") map_.width = std::move(v);
                else if (f.key == "height") map_.height = std::move(v);
                else if (f.key == "tilesets") {
                    map_.tilesets_not_a_list = !list;
                    map_.firstgids.clear();
                    map_.tileset_problem.reset();
                    return list && push(In::tilesets);
                } else if (f.key == "layers") {
                    map_.layers_given = true;
                    map_.layers_not_a_list = !list;
                    map_.layers = {};
                    return list && push(In::layers);
                }
                return false;
            case In::tilesets:
                if (object) return push(In::tileset);
                if (!map_.tileset_problem) map_.tileset_problem = "not a Tiled map (a tileset is not an object)";
                return false;
            case In::tileset:
                if (f.key == "firstgid") f.firstgid = std::move(v);
                return false;
            case In::layers:
                if (object) return push(In::layer);
                f.walk.then(Walk::problem("not a Tiled map (a layer is not an object)"));
                return false;
            case In::layer: {
                LayerFields& l = f.layer;
                if (f.key == "type") l.type = std::move(v);
                else if (f.key == "name") l.name = std::move(v);
                else if (f.key == "width") l.width = std::move(v);
                else if (f.key == "height") l.height = std::move(v);
                else if (f.key == "compression") l.compression = std::move(v);
                else if (f.key == "encoding") l.encoding = std::move(v);
                else if (f.key == "chunks") l.chunks = true;
                else if (f.key == "data") {
                    l.gids.clear();
                    l.not_a_gid.reset();
                    l.text.clear();
                    l.data = list ? LayerFields::Data::list : v.is_string() ? LayerFields::Data::text : LayerFields::Data::other;
                    if (v.is_string()) l.text = v.get<std::string>();
                    return list && push(In::data);
                } else if (f.key == "layers") {
                    l.layers.reset();
                    l.layers_not_a_list = !list;
                    if (list && ++layer_groups_ > deepest_layer_groups) {
                        stopped_ = "not a Tiled map (layer groups nested more than " + std::to_string(deepest_layer_groups) + " deep)";
                        return false;
                    }
                    return list && push(In::layers);
                }
                return false;
            }
            case In::data:
                if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFu) {
                    if (!f.layer.not_a_gid) f.layer.gids.push_back(v.get<std::uint32_t>());
                } else if (!f.layer.not_a_gid) {
                    f.layer.not_a_gid = shown(v);
                }
                return false;
        }
        return false;
    }

    bool push(In in) {
        frames_.push_back(Frame{in, {}, {}, {}, {}});
        return true;
    }

    bool scalar(json v) {
        if (skipping_ == 0) value(std::move(v));
        return true;
    }

    bool start(bool object) {
        if (skipping_ > 0 || !value(object ? json::object() : json::array())) ++skipping_;
        return stopped_.empty();
    }

    bool end() {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        Frame done = std::move(frames_.back());
        frames_.pop_back();
        Frame& parent = frames_.back();
        switch (done.in) {
            case In::top:
            case In::map: break;
            case In::tilesets: break;  // its tilesets are in map_ already
            case In::tileset:
                if (map_.tileset_problem) break;
                try {
                    map_.firstgids.push_back(whole_number<std::uint32_t>(done.firstgid, "a tileset's firstgid"));
                } catch (const InputError& e) {
                    map_.tileset_problem = e.what();
                }
                break;
            case In::layers:
                if (parent.in == In::map) {
                    map_.layers = std::move(done.walk);
                } else {
                    parent.layer.layers = std::move(done.walk);
                    --layer_groups_;
                }
                break;
            case In::layer: parent.walk.then(walk_of(done.layer)); break;
            case In::data:
                parent.layer.gids = std::move(done.layer.gids);
                parent.layer.not_a_gid = std::move(done.layer.not_a_gid);
                break;
        }
        return true;
    }

    std::vector<Frame> frames_{Frame{In::top, {}, {}, {}, {}}};
    std::size_t skipping_ = 0;  // how deep inside values that are passed over
    int layer_groups_ = 0;      // lists of layers inside layers, open now
    bool root_is_object_ = false;
    MapFields map_;
    std::string stopped_;
};

}  // namespace

TiledMap parse_tiled_json(std::string_view text) {
    JsonMapReader reader;
    try {
        if (!json::sax_parse(text.begin(), text.end(), &reader)) throw InputError(reader.stopped());
        return reader.map();
    } catch (const json::exception& e) {
        std::string what = e.what();
        if (const auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        throw InputError("not a Tiled map (" + what + ")");
    }
}

}  // namespace pixsheet
