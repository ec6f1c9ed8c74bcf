/*
 * Writes the header as one string, from top to bottom: the opening comment, the include guard, the
 * sizes as macros, the objects and, when a map is given, its cells. The array declarations use the
 * macros, so these have to come first. Both arrays get their lines of numbers from the same
 * helper, and each name begins with the request's prefix, in upper case for macros.
 */
#include "c_source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace pixsheet {

namespace {

// Compares with the ASCII ranges rather than calling isalpha, whose answer depends on the locale;
// a C89 name takes no other letters.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_c_name_char(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

std::string upper(std::string text) {
    // The lambda takes an unsigned char because toupper is undefined for the negative values a
    // plain char can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A file name in a comment: printable ASCII, and never the end of the comment.
std::string comment_safe(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c >= 0x20 && c < 0x7F && !(c == '*' && i + 1 < text.size() && text[i + 1] == '/') ? text[i] : '?';
    }
    return out;
}

// A cell as the program meets it: an object number, or -1 for a cell that shows none (the
// editor keeps any 16-bit value a map file held; only 0..99 name an object).
int cell_value(int v) { return holds_object(v) ? v : -1; }

// One line of an initializer: value(0) .. value(count - 1), each `width` wide with its comma.
template <typename Value>
std::string number_line(int count, int width, Value value) {
    // Seven spaces and 16 cells of 5 characters make 87 for a line of pixels; 20 map cells of 4
    // make the same, within the header's limit of 100.
    std::string line = "       ";
    // Holds the longest cell, a pixel's four places, its comma and the terminator, with room to
    // spare.
    char cell[8];
    for (int i = 0; i < count; ++i) {
        std::snprintf(cell, sizeof cell, "%*d,", width, value(i));
        line += cell;
    }
    return line + "\n";
}

}  // namespace

std::string c_name(const std::string& header_stem) {
    std::string name;
    for (const char c : header_stem) name += is_c_name_char(c) ? c : '_';
    // The stem my-set.1 becomes my_set_1, 8bit becomes h_8bit, and an empty stem becomes h_. A
    // leading '_' gets the prefix too, as it is no letter.
    if (name.empty() || !is_ascii_letter(name.front())) name = "h_" + name;
    return name;
}

std::string c_header(const CSourceSpec& request) {
    const std::string p = request.prefix;
    const std::string P = upper(p);
    // The bank has to be there, as it is used without a test; a null map just leaves out all that
    // concerns the map.
    const Bank& bank = *request.bank;
    std::string text;
    text += "/* " + p + ": the objects of " + comment_safe(request.source) +
            (request.map ? " and its layout map" : "") + ", written by pixsheet.\n"
            " *\n"
            " * " + p + "_objects[k] is object k, row k / 10, position k % 10 in the editor: 16 rows of\n"
            " * 16 pixels from the top left, each a colour of the default VGA palette.\n";
    if (request.map)
        text += " * " + p + "_map[y][x] is the object in column x, row y of the layout (the 100 x 50\n"
                " * cells the layout screen shows), -1 where there is none.\n";
    if (request.transparent) text += " * " + P + "_TRANSPARENT is the colour that is not drawn.\n";
    text += " */\n\n#ifndef " + P + "_H\n#define " + P + "_H\n\n";
    text += "#define " + P + "_OBJECTS " + std::to_string(object_count) + "\n";
    text += "#define " + P + "_SIDE " + std::to_string(object_side) + "\n";
    if (request.transparent) text += "#define " + P + "_TRANSPARENT " + std::to_string(*request.transparent) + "\n";
    if (request.map) {
        text += "#define " + P + "_MAP_COLUMNS " + std::to_string(map_columns) + "\n";
        text += "#define " + P + "_MAP_ROWS " + std::to_string(shown_map_rows) + "\n";
    }
    text += "\nstatic const unsigned char " + p + "_objects[" + P + "_OBJECTS][" + P + "_SIDE * " + P + "_SIDE] = {\n";
    for (int k = 0; k < object_count; ++k) {
        const ObjectPixels& object = bank.objects[k];
        const bool blank = std::all_of(object.begin(), object.end(), [](std::uint8_t v) { return v == 0; });
        std::string state = blank ? ", empty" : "";
        // Where the bank has flags they decide, and a used object is called used even if all its
        // pixels are 0. Without flags only the pixels can tell.
        if (bank.has_flags) state = bank.used[k] ? ", used" : blank ? ", not used, empty" : ", not used";
        text += "    /* object " + std::to_string(k) + ": row " + std::to_string(k / row_objects) + ", position " +
                std::to_string(k % row_objects) + state + " */\n    {\n";
        for (int y = 0; y < object_side; ++y)
            text += number_line(object_side, 4, [&](int x) { return int{object[y * object_side + x]}; });
        text += k + 1 < object_count ? "    },\n" : "    }\n";
    }
    text += "};\n";
    if (request.map) {
        text += "\nstatic const short " + p + "_map[" + P + "_MAP_ROWS][" + P + "_MAP_COLUMNS] = {\n";
        // Has to divide the number of columns, as number_line is asked for this many cells each
        // time: with 30, the last line would start at column 90 and ask for cells up to 119.
        constexpr int per_line = 20;  // 5 lines a row
        for (int y = 0; y < shown_map_rows; ++y) {
            text += "    /* row " + std::to_string(y) + " */\n    {\n";
            for (int x = 0; x < map_columns; x += per_line)
                text += number_line(per_line, 3, [&](int i) { return cell_value(request.map->at(x + i, y)); });
            text += y + 1 < shown_map_rows ? "    },\n" : "    }\n";
        }
        text += "};\n";
    }
    text += "\n#endif\n";
    return text;
}

}  // namespace pixsheet
