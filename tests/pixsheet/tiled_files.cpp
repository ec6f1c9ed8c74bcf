/*
 * Turns lists of gids into the layer text of a Tiled map and puts such text into whole TMX or JSON
 * maps. For the base64 formats the gids become bytes, are compressed if the format asks for it,
 * and end as base64 text; CSV and XML tiles are written straight from the numbers. A caller stores
 * the result of tmx_data or json_data in LayerText::data and hands it to the map writer of the
 * same kind. with_layer_format first reads the gids back from a CSV layer, then writes them in the
 * new format at the same place.
 */
#include "tiled_files.h"

#include <zlib.h>
#include <zstd.h>

#include <sstream>
#include <stdexcept>

namespace pixsheet_test {

namespace {

// Shifts give four bytes per gid, lowest first, whatever the byte order of the host: 258 becomes
// 2, 1, 0, 0.
std::vector<std::uint8_t> le_bytes(const Gids& gids) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t g : gids)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(g >> (8 * i)));
    return bytes;
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& raw, bool gzip) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    // The zeroed stream above selects zlib's default allocators.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The bound covers the worst case for these settings, so it is asked for after deflateInit2,
    // and a single deflate call with Z_FINISH can take the whole input.
    std::vector<std::uint8_t> out(deflateBound(&z, raw.size()));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Tested only after deflateEnd, so that the stream's memory is released on failure too.
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

std::vector<std::uint8_t> zstd_packed(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out(ZSTD_compressBound(raw.size()));
    const std::size_t n = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3);
    // n is either a size or an error code, so it must be tested before the buffer is cut to it.
    if (ZSTD_isError(n)) throw std::runtime_error("ZSTD_compress");
    out.resize(n);
    return out;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Three bytes make 24 bits and so four characters. Bytes missing at the end count as zero bits
    // and their characters become '=': the single byte 1 gives n = 65536, sextets 0 and 16, and
    // the text "AQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += alphabet[(n >> 18) & 63];
        text += alphabet[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return text;
}

std::string packed_text(LayerFormat format, const Gids& gids) {
    const auto raw = le_bytes(gids);
    switch (format) {
        case LayerFormat::zlib: return base64(deflated(raw, false));
        case LayerFormat::gzip: return base64(deflated(raw, true));
        case LayerFormat::zstd: return base64(zstd_packed(raw));
        default: return base64(raw);
    }
}

std::string csv(const Gids& gids, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < gids.size(); ++i) text += (i ? separator : "") + std::to_string(gids[i]);
    return text;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

const std::vector<LayerFormatName>& layer_formats() {
    // Static, because format_name and its callers keep references into this table.
    static const std::vector<LayerFormatName> formats = {
        {LayerFormat::csv, "csv", "csv", ""},
        {LayerFormat::base64, "base64", "base64", ""},
        {LayerFormat::zlib, "zlib", "base64", "zlib"},
        {LayerFormat::gzip, "gzip", "base64", "gzip"},
        {LayerFormat::zstd, "zstd", "base64", "zstd"},
        {LayerFormat::xml, "xml", "", ""},
    };
    return formats;
}

const LayerFormatName& format_name(LayerFormat format) {
    for (const auto& f : layer_formats())
        if (f.format == format) return f;
    throw std::logic_error("no such format");
}

std::string tmx_data(LayerFormat format, const Gids& gids) {
    const LayerFormatName& f = format_name(format);
    switch (format) {
        case LayerFormat::csv: return "<data encoding=\"csv\">\n" + csv(gids, ",") + "\n</data>";
        case LayerFormat::xml: {
            std::string text = "<data>\n";
            // A gid of 0 is an empty cell and gets a tile element without the gid attribute.
            for (const std::uint32_t g : gids) text += g ? "   <tile gid=\"" + std::to_string(g) + "\"/>\n" : "   <tile/>\n";
            return text + "  </data>";
        }
        default: {
            std::string attributes = "encoding=\"base64\"";
            // Tests the first character, not the pointer: for plain base64 the string is "" and
            // the attribute is left out altogether, while json_data writes it as an empty string.
            if (*f.compression) attributes += std::string(" compression=\"") + f.compression + "\"";
            return "<data " + attributes + ">\n   " + packed_text(format, gids) + "\n  </data>";
        }
    }
}

std::string json_data(LayerFormat format, const Gids& gids) {
    if (format == LayerFormat::csv || format == LayerFormat::xml) return "\"data\":[" + csv(gids, ", ") + "]";
    return std::string("\"encoding\":\"base64\", \"compression\":") + quoted(format_name(format).compression) +
           ", \"data\":" + quoted(packed_text(format, gids));
}

std::string tmx_map(int width, int height, const std::vector<std::uint32_t>& firstgids, const std::vector<LayerText>& layers,
                    const std::string& map_attributes) {
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" " << map_attributes << " width=\"" << width
      << "\" height=\"" << height << "\" tilewidth=\"16\" tileheight=\"16\">\n";
    for (const std::uint32_t f : firstgids) s << " <tileset firstgid=\"" << f << "\" source=\"bank" << f << ".tsx\"/>\n";
    int id = 1;
    // Ids count from 1 in list order. Names and data go in unescaped, so they must already be
    // valid XML.
    for (const LayerText& l : layers)
        s << " <layer id=\"" << id++ << "\" name=\"" << l.name << "\" width=\"" << l.width << "\" height=\"" << l.height
          << "\">\n  " << l.data << "\n </layer>\n";
    s << "</map>\n";
    return s.str();
}

std::string json_map(int width, int height, const std::vector<std::uint32_t>& firstgids,
                     const std::vector<LayerText>& layers, const std::string& map_members) {
    std::ostringstream s;
    s << "{ \"type\":\"map\", " << map_members << " \"width\":" << width << ", \"height\":" << height
      << ", \"tilewidth\":16, \"tileheight\":16,\n \"tilesets\":[";
    for (std::size_t i = 0; i < firstgids.size(); ++i)
        s << (i ? ", " : "") << "{\"firstgid\":" << firstgids[i] << ", \"source\":\"bank.tsj\"}";
    s << "],\n \"layers\":[";
    int id = 1;
    // The comma goes before each layer but the first, since JSON allows none after the last.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const LayerText& l = layers[i];
        s << (i ? ",\n  " : "\n  ") << "{\"type\":\"tilelayer\", \"id\":" << id++ << ", \"name\":" << quoted(l.name)
          << ", \"width\":" << l.width << ", \"height\":" << l.height << ", " << l.data << "}";
    }
    s << "]}\n";
    return s.str();
}

Gids csv_layer_gids(const std::string& tmx) {
    const std::string open = "<data encoding=\"csv\">";
    const auto first = tmx.find(open);
    // When the opening tag is not found, this search starts at npos and fails as well, so one
    // check below covers both.
    const auto last = tmx.find("</data>", first);
    if (first == std::string::npos || last == std::string::npos) throw std::runtime_error("no CSV layer");
    Gids gids;
    std::istringstream in(tmx.substr(first + open.size(), last - first - open.size()));
    // stoul skips white space before a number and stops at what follows it, so line breaks between
    // rows do no harm: "\n1,2,\n3\n" gives 1, 2, 3. A cell with no digits makes it throw.
    for (std::string cell; std::getline(in, cell, ',');) gids.push_back(static_cast<std::uint32_t>(std::stoul(cell)));
    return gids;
}

std::string with_layer_format(const std::string& tmx, LayerFormat format) {
    const auto first = tmx.find("<data encoding=\"csv\">");
    const std::string close = "</data>";
    const auto last = tmx.find(close, first);
    if (first == std::string::npos || last == std::string::npos) throw std::runtime_error("no CSV layer");
    // csv_layer_gids finds the same first CSV layer, so the gids belong to the span replaced here;
    // the rest of the file stays as it was.
    return tmx.substr(0, first) + tmx_data(format, csv_layer_gids(tmx)) + tmx.substr(last + close.size());
}

}  // namespace pixsheet_test
