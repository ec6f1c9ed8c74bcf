/*
 * Turns the layout map into a picture of its cells or into XML for Tiled. Both tmx_text overloads
 * hand map_text a ready-made tileset element, either the whole tileset or a reference to a file,
 * and map_text puts the same header and cell data around it. tsx_text builds the separate tileset
 * from the same helpers as the embedded one, so the two describe the same tiles. Names and paths
 * pass through xml_escaped on their way into attributes.
 */
#include "tile_map.h"

#include <cstdint>
#include <cstdio>

namespace pixsheet {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at text[at] of a character XML 1.0 can hold, 0 if there is none.
std::size_t holdable_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // ASCII is settled here: tab, line feed and carriage return are the only codes below 0x20 let
    // through.
    if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    // Each following byte must look like 10xxxxxx and adds six bits: C3 A9 gives 3, then 3 << 6 |
    // 0x29 = 0xE9.
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by length, this refuses overlong forms. Surrogates, U+FFFE and U+FFFF are
    // well-shaped sequences too, but no XML characters.
    const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF)
        return 0;
    return length;
}

// Text for a double-quoted attribute; what XML cannot hold becomes U+FFFD.
std::string xml_escaped(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = holdable_at(text, at);
        // One replacement for each bad byte: a three-byte sequence cut short after E2 82 becomes
        // two of them.
        if (length == 0) {
            out += replacement_character;
            ++at;
            continue;
        }
        // Looking at the first byte is enough: the lead of a longer sequence is 0xC2 or more,
        // matches no case and is copied whole.
        switch (text[at]) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Literal, an attribute's white space would be read back as a blank.
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace

// Uses the same test as xml_escaped, so text accepted here is never altered by a replacement
// character, which in a path would name a different file. Empty text passes.
bool xml_can_hold(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = holdable_at(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

IndexedImage render_cells(const LayoutMap& map, const Bank& bank, int columns, int rows) {
    IndexedImage picture(columns * object_side, rows * object_side, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int v = map.at(c, r);
            // Tested before the value is used as an index into the bank; a skipped cell keeps the
            // 0 the picture was filled with.
            if (!holds_object(v)) continue;
            const ObjectPixels& object = bank.objects[v];
            for (int i = 0; i < object_side; ++i)
                for (int k = 0; k < object_side; ++k)
                    picture.at(c * object_side + k, r * object_side + i) = object[i * object_side + k];
        }
    return picture;
}

namespace {

// The attributes of a <tileset> and its <image> line, as Tiled writes them.
std::string tileset_attributes(const Tileset& tileset) {
    const std::string side = std::to_string(object_side);
    return "name=\"" + xml_escaped(tileset.name) + "\" tilewidth=\"" + side + "\" tileheight=\"" + side +
           "\" tilecount=\"" + std::to_string(object_count) + "\" columns=\"" + std::to_string(row_objects) + "\"";
}

std::string image_line(const Tileset& tileset) {
    std::string trans;
    if (tileset.trans) {
        // Six hex digits and the terminating zero.
        char hex[7];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", tileset.trans->r, tileset.trans->g, tileset.trans->b);
        trans = std::string(" trans=\"") + hex + "\"";
    }
    return "  <image source=\"" + xml_escaped(tileset.image) + "\"" + trans + " width=\"" +
           std::to_string(row_objects * object_side) + "\" height=\"" + std::to_string(bank_rows * object_side) + "\"/>\n";
}

constexpr std::string_view xml_declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// `tileset_element` goes in as it stands, so the caller must have escaped its values and ended it
// with a line end.
std::string map_text(const LayoutMap& map, const std::string& tileset_element) {
    const std::string side = std::to_string(object_side);
    std::string text =
        std::string(xml_declaration) +
        "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
        std::to_string(layout_columns) + "\" height=\"" + std::to_string(layout_rows) + "\" tilewidth=\"" +
        side + "\" tileheight=\"" + side + "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n" +
        tileset_element +
        " <layer id=\"1\" name=\"layout\" width=\"" + std::to_string(layout_columns) + "\" height=\"" +
        std::to_string(layout_rows) + "\">\n"
        "  <data encoding=\"csv\">\n";
    for (int y = 0; y < layout_rows; ++y) {
        for (int x = 0; x < layout_columns; ++x) {
            const int v = map.at(x, y);
            // Gid 0 means no tile, so object 0 is written as 1. The shift has to agree with the
            // firstgid of 1 that both tmx_text overloads write.
            text += std::to_string(holds_object(v) ? v + 1 : 0);
            // Commas separate all the cells, not just those of one row: a row's last value has one
            // too, and only the map's very last goes without.
            if (x + 1 < layout_columns || y + 1 < layout_rows) text += ',';
        }
        text += '\n';
    }
    text +=
        "</data>\n"
        " </layer>\n"
        "</map>\n";
    return text;
}

}  // namespace

std::string tmx_text(const LayoutMap& map, const Tileset& tileset) {
    return map_text(map, " <tileset firstgid=\"1\" " + tileset_attributes(tileset) + ">\n" + image_line(tileset) +
                             " </tileset>\n");
}

// The firstgid stays in the map even when the tileset is elsewhere, since it belongs to this map's
// numbering; tsx_text writes none.
std::string tmx_text(const LayoutMap& map, std::string_view tsx_source) {
    return map_text(map, " <tileset firstgid=\"1\" source=\"" + xml_escaped(tsx_source) + "\"/>\n");
}

std::string tsx_text(const Tileset& tileset) {
    // The image line is indented for a tileset inside a map; here it sits one level higher, so its
    // first blank is cut off.
    return std::string(xml_declaration) + "<tileset version=\"1.10\" " + tileset_attributes(tileset) + ">\n" +
           image_line(tileset).substr(1) + "</tileset>\n";
}

}  // namespace pixsheet
