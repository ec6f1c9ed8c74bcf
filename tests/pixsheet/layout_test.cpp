// The layout map as a picture, a Tiled map and the background animation.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <sstream>

#include "animation.h"
#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// A map with cells in the corners of the shown part, an empty cell of another negative value,
// and a cell in the rows the layout screen never shows.
MapCells sample_map() {
    // The map and still-GIF tests compute what they expect from these same cells, so a cell
    // changed here changes both sides of their comparisons.
    MapCells cells = fresh_map();
    cells.at(0, 0) = 5;
    // Object 0 is a real object: the TMX must give it gid 1, while an empty cell gets gid 0.
    cells.at(1, 0) = 0;
    // Negative means empty, whatever the value, so a reader that tests for one particular negative
    // number would fail on this cell.
    cells.at(3, 2) = -7;
    cells.at(4, 2) = 99;
    cells.at(99, 49) = 42;
    cells.at(0, 49) = 13;  // an empty object: all colour 0, like an empty cell
    cells.at(10, 60) = 1;
    // This puts 35, 36 and 37 at columns 35 to 37, outside the 20-column window of the GIF.
    // WithoutFrameCellsIsOneStillPicture depends on that: one of them at a column below 20 would
    // start the animation.
    for (int x = 20; x < 40; ++x) cells.at(x, 10) = x;
    return cells;
}

TEST(PixsheetMapPicture, ShowsEachCellsObjectAndEmptyCellsBlack) {
    const Objects objects = sample_objects();
    const MapCells cells = sample_map();
    for (const char* line_end : {"\n", "\r\n"}) {
        SCOPED_TRACE(line_end[0] == '\r' ? "CR LF" : "LF");
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "lay.std", std_bytes(objects));
        write_text(dir / "lay.map", map_text(cells, line_end));
        const ToolRun run = run_pixsheet(dir, {"map", "lay.map", "lay.std", "lay.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        const PngFile png = read_png(dir / "lay.png");
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(png.width, 1600);
        ASSERT_EQ(png.height, 800);
        EXPECT_EQ(png.palette, vga_palette());
        ASSERT_TRUE(png.has_phys);
        EXPECT_EQ(png.phys_x * 6, png.phys_y * 5);
        // Every differing pixel is counted, but only the first four are reported, so a wholly
        // wrong picture does not flood the log with 1,280,000 messages.
        int mismatches = 0;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1600; ++x) {
                const int v = cells.at(x / 16, y / 16);
                // The cell picks the object and the remainders pick the pixel in it, row by row.
                // Pixel (70,37) lies in cell (4,2), which holds 99, at index 5 * 16 + 6 = 86 of
                // that object.
                const int expected = v < 0 ? 0 : objects[v][(y % 16) * 16 + x % 16];
                if (png.at(x, y) != expected && ++mismatches < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " (cell " << v << ")";
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// The value of attribute `name` of the first `element` tag.
std::string attribute(const std::string& xml, const std::string& element, const std::string& name) {
    // The space after the element name keeps a search for one tag from stopping at a longer name
    // that begins the same way. A missing tag or attribute gives an empty string, and entities in
    // the value are not decoded.
    const auto tag = xml.find("<" + element + " ");
    if (tag == std::string::npos) return "";
    const std::string inside = xml.substr(tag, xml.find('>', tag) - tag);
    // The leading space matters: without it, "width" would also be found inside "tilewidth".
    const auto at = inside.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    // The 3 skips the space before the name and the equals sign and quote after it.
    const auto from = at + name.size() + 3;
    return inside.substr(from, inside.find('"', from) - from);
}

TEST(PixsheetTiledMap, HasTheMapsTilesAsGidsAndTheSheetBesideItAsTileset) {
    const fs::path dir = testing_support::fresh_dir();
    const Objects objects = sample_objects();
    const MapCells cells = sample_map();
    write_bytes(dir / "lay.std", std_bytes(objects));
    write_text(dir / "lay.map", map_text(cells));
    // The map goes into a subdirectory so that a tileset path relative to the working directory,
    // not to the map file, would be noticed.
    fs::create_directory(dir / "tiled");
    const ToolRun run = run_pixsheet(dir, {"map", "lay.map", "lay.std", "lay.png", "--tmx", "tiled/lay.tmx"});
    ASSERT_EQ(run.status, 0) << run.err;

    const auto bytes = read_bytes(dir / "tiled/lay.tmx");
    const std::string xml(bytes.begin(), bytes.end());
    // With a start position of 0, rfind can match only at the very beginning, so nothing may
    // precede the XML declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map ", 0), 0u);
    EXPECT_EQ(attribute(xml, "map", "orientation"), "orthogonal");
    EXPECT_EQ(attribute(xml, "map", "width"), "100");
    EXPECT_EQ(attribute(xml, "map", "height"), "50");
    EXPECT_EQ(attribute(xml, "map", "tilewidth"), "16");
    EXPECT_EQ(attribute(xml, "map", "tileheight"), "16");
    EXPECT_EQ(attribute(xml, "tileset", "firstgid"), "1");
    EXPECT_EQ(attribute(xml, "tileset", "tilecount"), "100");
    EXPECT_EQ(attribute(xml, "tileset", "columns"), "10");
    EXPECT_EQ(attribute(xml, "layer", "width"), "100");
    EXPECT_EQ(attribute(xml, "layer", "height"), "50");
    EXPECT_EQ(attribute(xml, "data", "encoding"), "csv");

    // The tileset image, relative to the map file, is the sheet that export makes.
    const std::string source = attribute(xml, "image", "source");
    // An empty source has to stop the test here, since the path below would then name the
    // directory itself, which exists.
    ASSERT_FALSE(source.empty());
    ASSERT_TRUE(fs::exists(dir / "tiled" / source)) << source;
    ASSERT_EQ(run_pixsheet(dir, {"export", "lay.std", "exported.png"}).status, 0);
    // Decoded pixels are compared, not file bytes, so the two PNGs may differ in how they are
    // packed.
    EXPECT_EQ(read_png(dir / "tiled" / source).pixels, read_png(dir / "exported.png").pixels);
    EXPECT_EQ(attribute(xml, "image", "width"), "160");
    EXPECT_EQ(attribute(xml, "image", "height"), "160");

    const auto from = xml.find("<data encoding=\"csv\">\n");
    const auto to = xml.find("</data>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // 22 is the length of the opening tag with its line feed, so the first row starts straight at
    // its first number.
    std::istringstream csv(xml.substr(from + 22, to - from - 22));
    std::string row;
    int y = 0;
    while (std::getline(csv, row)) {
        ASSERT_LT(y, 50);
        std::istringstream values(row);
        std::string value;
        int x = 0;
        // A comma at the end of a row yields no extra empty value, because getline then finds the
        // stream exhausted. Rows with and without one both count 100 cells.
        while (std::getline(values, value, ',')) {
            ASSERT_LT(x, 100);
            const int v = cells.at(x, y);
            // Gids start at firstgid, which is 1, so object 99 becomes 100 and the cell holding -7
            // becomes 0.
            EXPECT_EQ(std::stoi(value), v < 0 ? 0 : v + 1) << "cell " << x << "," << y;
            ++x;
        }
        EXPECT_EQ(x, 100) << "row " << y;
        EXPECT_EQ(row.back() == ',', y < 49) << "rows but the last end in a comma";
        ++y;
    }
    EXPECT_EQ(y, 50);
}

TEST(PixsheetAnimation, PassLastsTheCursorPauseTheCellWaitsAndTwoRetraces) {
    // At 70.086 Hz a frame is 14.268 ms; 5 ms for the pause and 5 more per cell, rounded up to
    // the next retrace, then one frame more.
    const std::pair<int, double> cases[] = {{1, 2 * 14.268}, {2, 3 * 14.268}, {3, 3 * 14.268}, {5, 4 * 14.268}, {220, 79 * 14.268}};
    // Three cells take 5 + 3 * 5 = 20 ms, which ends at the second retrace (28.5 ms), and one more
    // frame makes three. Two cells take 15 ms and also need two retraces, hence the same result.
    // 220 is a full window of 20 x 11 cells: 1105 ms, 78 retraces, 79 frames.
    for (const auto& [cells, ms] : cases) EXPECT_NEAR(pixsheet::pass_ms(cells), ms, 0.01) << cells << " cells";
}

// Objects 34..38 filled with their own number, so that a frame shows which object a cell holds.
Objects frame_objects() {
    Objects objects = sample_objects();
    // Solid objects let one number stand for all 256 pixels of a cell. 34 and 38 are the
    // neighbours just outside the animated range and must stay still.
    for (int k = 34; k <= 38; ++k) objects[k].fill(static_cast<std::uint8_t>(k));
    return objects;
}

TEST(PixsheetAnimatedGif, CyclesThe35To37CellsOfTheTopLeftWindow) {
    const fs::path dir = testing_support::fresh_dir();
    MapCells cells = fresh_map();
    cells.at(0, 0) = 35;
    cells.at(1, 0) = 37;
    cells.at(19, 10) = 36;  // window row 10 takes part too
    cells.at(2, 0) = 34;
    cells.at(3, 0) = 38;
    // The two cells outside the window must not lengthen the pass either: counting five cells
    // instead of three would give about 57 ms, not the 42.8 ms behind the delay checked below.
    cells.at(20, 0) = 35;       // column 20: outside the window
    cells.at(0, 11) = 35;       // row 11: outside the window
    write_bytes(dir / "anim.std", std_bytes(frame_objects()));
    write_text(dir / "anim.map", map_text(cells));
    const ToolRun run = run_pixsheet(dir, {"gif", "anim.map", "anim.std", "anim.gif"});
    ASSERT_EQ(run.status, 0) << run.err;

    const GifFile gif = read_gif(dir / "anim.gif");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 176);
    EXPECT_EQ(gif.colours, vga_palette());
    EXPECT_EQ(gif.aspect_byte, 38) << "(38 + 15) / 64 is GIF's nearest to 5:6";
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.frames.size(), 3u);
    // Three animated cells: a 42.8 ms pass, 4 hundredths.
    for (const int delay : gif.delays_cs) EXPECT_EQ(delay, 4);
    // In each frame an animated cell moves on by one and wraps from 37 to 35, starting from its
    // own value, so the cells stay out of step: the cell holding 37 shows 37, 35, 36.
    const int expected[3][5] = {
        // cell (0,0), (1,0), (19,10), (2,0), (3,0)
        {35, 37, 36, 34, 38},
        {36, 35, 37, 34, 38},
        {37, 36, 35, 34, 38},
    };
    // The order must match the columns of the table above, since both are indexed by p.
    const std::pair<int, int> places[] = {{0, 0}, {1, 0}, {19, 10}, {2, 0}, {3, 0}};
    for (std::size_t f = 0; f < 3; ++f)
        for (int p = 0; p < 5; ++p)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(gif.at(f, places[p].first * 16 + i % 16, places[p].second * 16 + i / 16), expected[f][p])
                    << "frame " << f << " cell " << p;
    // Empty cells stay black in every frame.
    for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(gif.at(f, 100, 100), 0);
}

TEST(PixsheetAnimatedGif, WithoutFrameCellsIsOneStillPicture) {
    const fs::path dir = testing_support::fresh_dir();
    const Objects objects = sample_objects();
    const MapCells cells = sample_map();
    write_bytes(dir / "still.std", std_bytes(objects));
    write_text(dir / "still.map", map_text(cells));
    const ToolRun run = run_pixsheet(dir, {"gif", "still.map", "still.std", "still.gif"});
    ASSERT_EQ(run.status, 0) << run.err;
    const GifFile gif = read_gif(dir / "still.gif");
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.frames.size(), 1u);
    // A single picture has nothing to repeat, so it must not ask the viewer to loop.
    EXPECT_FALSE(gif.loops);
    for (int y = 0; y < 176; ++y)
        for (int x = 0; x < 320; ++x) {
            const int v = cells.at(x / 16, y / 16);
            ASSERT_EQ(gif.at(0, x, y), v < 0 ? 0 : objects[v][(y % 16) * 16 + x % 16]) << x << "," << y;
        }
}

}  // namespace
}  // namespace pixsheet_test
