/*
 * Reads a layout map's text into the shared map model, and hands out that model's fresh map and
 * text form. The reader goes through the text once, one number for each cell with x running
 * fastest, and stops at the first thing that does not fit, naming the cell where it can.
 */
#include "layout_map.h"

#include <charconv>
#include <limits>

#include "errors.h"
#include "input_file.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

// A map file is 25000 bytes or so; anything far larger is not one.
constexpr std::uintmax_t largest_map_file = 1 << 20;
constexpr int lowest_cell = std::numeric_limits<std::int16_t>::min();
constexpr int highest_cell = std::numeric_limits<std::int16_t>::max();

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Undoes the reading order: index 250 is x 50, y 2.
std::string cell_name(int index) {
    return "cell x " + std::to_string(index % map_columns) + ", y " + std::to_string(index / map_columns);
}

}  // namespace

LayoutMap read_layout_map(const fs::path& path) {
    // Asking for one byte over the limit lets the byte count show a file that grew after its
    // length was taken.
    const InputBytes input = read_input(path, largest_map_file + 1);
    if (input.size > largest_map_file || input.bytes.size() > largest_map_file)
        throw InputError(path.string() + ": too large for a layout map");
    const std::string text(input.bytes.begin(), input.bytes.end());

    LayoutMap map;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (int index = 0; index < map_columns * map_rows; ++index) {
        while (p != end && is_blank(*p)) ++p;
        if (p == end)
            throw InputError(path.string() + ": ends after " + std::to_string(index) +
                             " cells; a layout map has 10000");
        int value = 0;
        const auto [next, ec] = std::from_chars(p, end, value);
        // Digits too many for an int still move `next` past them, so that case is let through to
        // the range message below. "12a" stops at the letter and is no number, and neither is
        // "+5", as from_chars takes no plus sign.
        if ((ec != std::errc{} && ec != std::errc::result_out_of_range) || (next != end && !is_blank(*next)))
            throw InputError(path.string() + ": " + cell_name(index) + " is not a number");
        // Catches both 40000, which an int holds but a cell does not, and numbers too long for the
        // int.
        if (ec == std::errc::result_out_of_range || value > highest_cell || value < lowest_cell)
            throw InputError(path.string() + ": " + cell_name(index) + " holds " +
                             std::string(p, static_cast<std::size_t>(next - p)) +
                             ", more than a cell's 16 bits hold (-32768..32767)");
        map.at(index % map_columns, index / map_columns) = static_cast<std::int16_t>(value);
        p = next;
    }
    while (p != end && is_blank(*p)) ++p;
    // White space after the last number is fine, anything else is not.
    if (p != end) throw InputError(path.string() + ": more than the 10000 cells of a layout map");
    return map;
}

LayoutMap fresh_layout_map() { return LayoutMap::fresh(); }

std::string layout_map_text(const LayoutMap& map) { return map.text(); }

}  // namespace pixsheet
