#include "tile_map.h"

namespace pixsheet {

namespace {

std::string xml_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

IndexedImage render_cells(const LayoutMap& map, const Bank& bank, int columns, int rows) {
    IndexedImage picture(columns * object_side, rows * object_side, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int v = map.at(c, r);
            if (!holds_object(v)) continue;
            const ObjectPixels& object = bank.objects[v];
            for (int i = 0; i < object_side; ++i)
                for (int k = 0; k < object_side; ++k)
                    picture.at(c * object_side + k, r * object_side + i) = object[i * object_side + k];
        }
    return picture;
}

std::string tmx_text(const LayoutMap& map, std::string_view tileset_name, std::string_view sheet_file) {
    const std::string side = std::to_string(object_side);
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
        std::to_string(layout_columns) + "\" height=\"" + std::to_string(layout_rows) + "\" tilewidth=\"" +
        side + "\" tileheight=\"" + side + "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
        " <tileset firstgid=\"1\" name=\"" + xml_escaped(tileset_name) + "\" tilewidth=\"" + side +
        "\" tileheight=\"" + side + "\" tilecount=\"" + std::to_string(object_count) + "\" columns=\"" +
        std::to_string(row_objects) + "\">\n"
        "  <image source=\"" + xml_escaped(sheet_file) + "\" width=\"" +
        std::to_string(row_objects * object_side) + "\" height=\"" + std::to_string(bank_rows * object_side) +
        "\"/>\n"
        " </tileset>\n"
        " <layer id=\"1\" name=\"layout\" width=\"" + std::to_string(layout_columns) + "\" height=\"" +
        std::to_string(layout_rows) + "\">\n"
        "  <data encoding=\"csv\">\n";
    for (int y = 0; y < layout_rows; ++y) {
        for (int x = 0; x < layout_columns; ++x) {
            const int v = map.at(x, y);
            text += std::to_string(holds_object(v) ? v + 1 : 0);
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

}  // namespace pixsheet
