// Turns a picture file into the headless-host script that draws it in the editor with the mouse
// and the keys, as a person would: pick a colour from the strip, paint the cells of the zoomed
// grid row by row, step to the next object with the keypad or the page keys. A layout section
// then opens the layout screen (F8) and places objects on it. The pictures of the documentation
// and the icon are made this way, so they are what the editor really draws.
//
// Usage: paintscript FILE.pic [--end OBJECT] > FILE.script
//
// The script starts in the editor's main loop on a fresh bank (object 0 current, empty map) and
// ends with every drawn object stored: on the object given by --end (the last drawn one by
// default), or on the layout screen when the file has a layout section.
//
// Picture file, one directive a line, `#` comments, blank lines ignored:
//   colour C N     in objects, the character C paints palette colour N (0..255)
//   object K       the next 16 lines of 16 characters are object K (row K/10, position K%10);
//                  `.` leaves a pixel as it is
//   tile C K       on the layout, the character C places object K
//   layout         the next 10 lines of 20 characters are the rows of the layout window

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/screen_map.h"

namespace {

constexpr int side = 16;
constexpr int layout_columns = 20;
constexpr int layout_rows = 10;
// Longer than one pass of the editor's loop while no button is down (5 ms and two retraces),
// so the loop has taken each key or button change before the next one comes.
constexpr int settle_ms = 40;

// The editor snaps the mouse to cells of cell_pitch pixels from the screen's top-left corner, so
// any pixel of a cell does; the scripts aim at its middle, as a person would.
constexpr int pitch = screen_map::cell_pitch;
constexpr int cell_middle(int pixel) { return pixel / pitch * pitch + pitch / 2; }

struct Picture {
    std::vector<std::pair<char, int>> colours;  // in the order they were given
    std::map<char, int> tiles;
    std::map<int, std::array<std::string, side>> objects;
    std::vector<std::string> layout;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << '\n';
    std::exit(2);
}

Picture read_picture(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail(path, "cannot read");
    Picture pic;
    std::string line;
    int number = 0;
    // Reads the block of lines that follows a directive.
    auto block = [&](int lines, int width, const std::string& where) {
        std::vector<std::string> rows;
        while (static_cast<int>(rows.size()) < lines && std::getline(in, line)) {
            ++number;
            if (static_cast<int>(line.size()) != width)
                fail(path + ":" + std::to_string(number), "a line of " + std::to_string(width) + " characters expected");
            rows.push_back(line);
        }
        if (static_cast<int>(rows.size()) != lines) fail(where, "the picture ends too early");
        return rows;
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        std::istringstream words(line);
        std::string directive;
        if (!(words >> directive) || directive[0] == '#') continue;
        if (directive == "colour" || directive == "tile") {
            std::string c;
            int n = -1;
            if (!(words >> c >> n) || c.size() != 1 || c[0] == '.') fail(where, directive + " C N expected");
            if (directive == "colour") {
                if (n < 0 || n > 255) fail(where, "a colour is 0..255");
                pic.colours.emplace_back(c[0], n);
            } else {
                if (n < 0 || n > 99) fail(where, "an object is 0..99");
                pic.tiles[c[0]] = n;
            }
        } else if (directive == "object") {
            int k = -1;
            if (!(words >> k) || k < 0 || k > 99) fail(where, "object 0..99 expected");
            const auto rows = block(side, side, where);
            std::array<std::string, side> grid;
            for (int r = 0; r < side; ++r) grid[r] = rows[r];
            pic.objects[k] = grid;
        } else if (directive == "layout") {
            pic.layout = block(layout_rows, layout_columns, where);
        } else {
            fail(where, "unknown directive " + directive);
        }
    }
    for (const auto& [k, grid] : pic.objects)
        for (const std::string& row : grid)
            for (char c : row) {
                bool known = c == '.';
                for (const auto& [name, colour] : pic.colours) known = known || name == c;
                if (!known) fail(path, "object " + std::to_string(k) + " uses " + c + ", which no colour line names");
            }
    for (const std::string& row : pic.layout)
        for (char c : row)
            if (c != '.' && !pic.tiles.contains(c)) fail(path, std::string("the layout uses ") + c + ", which no tile line names");
    return pic;
}

// Writes the script and keeps track of the editor's current object.
class Painter {
public:
    explicit Painter(std::ostream& out) : out_(out) {}

    void comment(const std::string& text) { out_ << "# " << text << '\n'; }

    void key(const char* name) { out_ << "key " << name << "\nwait " << settle_ms << '\n'; }

    // The left button on the strip picks colours 1..252; the right button is the eyedropper,
    // which is the only way to the last strip row (253..255) and, over a black part of the
    // screen right of the status lines, to colour 0.
    void pick(int colour) {
        if (colour == 1 && first_swatch_hidden_) {
            comment("colour 1 lies under the cursor box drawn at start-up until the strip is drawn again:");
            comment("the help screen and back");
            key("F1");
            key("Space");
            first_swatch_hidden_ = false;
        }
        if (colour == 0) {
            click(300, 55, "right");
            return;
        }
        const int k = colour - 1;
        const int x = screen_map::strip_column + pitch * (k % screen_map::strip_row);
        const int y = screen_map::strip_line + pitch * (k / screen_map::strip_row);
        click(cell_middle(x), cell_middle(y), colour <= 252 ? "left" : "right");
    }

    // One stroke of the left button over cells (x, y) of a grid with the given pitch and origin.
    void stroke(const std::vector<std::pair<int, int>>& cells, int pitch, int x0, int y0) {
        bool first = true;
        for (const auto& [x, y] : cells) {
            mouse(x0 + pitch * x + pitch / 2, y0 + pitch * y + pitch / 2);
            if (first) out_ << "press left\nwait " << settle_ms << '\n';
            first = false;
        }
        out_ << "release left\n";
    }

    // Moves the editor to object k: the page keys change rows and land on position 0, the keypad
    // keys step within the row. Leaving an object stores it.
    void go_to_object(int k) {
        const int row = k / 10, position = k % 10;
        for (; row_ < row; ++row_, position_ = 0) key("PgDn");
        for (; row_ > row; --row_, position_ = 0) key("PgUp");
        for (; position_ < position; ++position_) key("KP+");
        for (; position_ > position; --position_) key("KP-");
    }

    // Stores the working copy without changing the current object: over to a neighbour and back.
    void store() {
        const bool right_is_free = position_ < 9;
        key(right_is_free ? "KP+" : "KP-");
        key(right_is_free ? "KP-" : "KP+");
    }

    // On the layout screen the keypad keys step through the whole bank, across rows.
    void select_on_layout(int& current, int k) {
        for (; current < k; ++current) key("KP+");
        for (; current > k; --current) key("KP-");
    }

private:
    void mouse(int x, int y) { out_ << "mouse " << x << ' ' << y << '\n'; }
    void click(int x, int y, const char* button) {
        mouse(x, y);
        out_ << "press " << button << "\nwait " << settle_ms << "\nrelease " << button << '\n';
    }

    std::ostream& out_;
    bool first_swatch_hidden_ = true;
    int row_ = 0;
    int position_ = 0;
};

// The zoomed grid: cell (r, c) is the editor's mouse cell (grid_acxm + c, grid_acym + r).
constexpr int grid_x0 = pitch * screen_map::grid_acxm;
constexpr int grid_y0 = pitch * screen_map::grid_acym;

void paint_object(Painter& painter, const Picture& pic, int k) {
    const auto& grid = pic.objects.at(k);
    painter.comment("object " + std::to_string(k) + " (row " + std::to_string(k / 10) + ", position " + std::to_string(k % 10) + ")");
    painter.go_to_object(k);
    for (const auto& [name, colour] : pic.colours) {
        bool used = false;
        for (const std::string& row : grid) used = used || row.find(name) != std::string::npos;
        if (!used) continue;
        painter.comment(std::string("colour ") + std::to_string(colour) + " (" + name + ")");
        painter.pick(colour);
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c) {
                if (grid[r][c] != name) continue;
                std::vector<std::pair<int, int>> run;
                while (c < side && grid[r][c] == name) run.emplace_back(c++, r);
                painter.stroke(run, pitch, grid_x0, grid_y0);
            }
        }
    }
}

// The layout window: 16 x 16 cells from the top-left corner. Entered on an empty map, the
// layout screen starts with object 0 current.
void place_layout(Painter& painter, const Picture& pic) {
    painter.comment("the layout screen");
    painter.key("F8");
    int current = 0;
    std::map<int, std::vector<char>> by_object;
    for (const auto& [c, k] : pic.tiles) by_object[k].push_back(c);
    for (const auto& [k, names] : by_object) {
        painter.comment("tiles of object " + std::to_string(k));
        painter.select_on_layout(current, k);
        for (int r = 0; r < layout_rows; ++r) {
            for (int c = 0; c < layout_columns; ++c) {
                const char here = pic.layout[r][c];
                if (std::find(names.begin(), names.end(), here) == names.end()) continue;
                std::vector<std::pair<int, int>> run;
                while (c < layout_columns && pic.layout[r][c] == here) run.emplace_back(c++, r);
                painter.stroke(run, 16, 0, 0);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    int end = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--end" && i + 1 < argc) {
            end = std::atoi(argv[++i]);
            if (end < 0 || end > 99) fail("paintscript", "--end takes an object 0..99");
        } else if (path.empty() && arg[0] != '-') {
            path = arg;
        } else {
            fail("paintscript", "usage: paintscript FILE.pic [--end OBJECT]");
        }
    }
    if (path.empty()) fail("paintscript", "usage: paintscript FILE.pic [--end OBJECT]");
    const Picture pic = read_picture(path);

    Painter painter(std::cout);
    painter.comment("drawn from " + path.substr(path.find_last_of('/') + 1) + " by paintscript");
    int last = 0;
    for (const auto& [k, grid] : pic.objects) {
        paint_object(painter, pic, k);
        last = k;
    }
    if (!pic.objects.empty()) {
        painter.go_to_object(end >= 0 ? end : last);
        painter.store();
    }
    if (!pic.layout.empty()) place_layout(painter, pic);
    return 0;
}
