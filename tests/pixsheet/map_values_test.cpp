// Every map the editor saves is one that map and gif take: the editor keeps any 16-bit value a
// map file gave it, saves it again, and draws a cell above 99 (no object) empty.
#include <gtest/gtest.h>

#include <filesystem>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

TEST(PixsheetMapValues, CellsAboveNinetyNineThatTheEditorSavedAreDrawnEmpty) {
    const fs::path dir = testing_support::fresh_dir();
    const Objects objects = sample_objects();
    write_bytes(dir / "src.std", std_bytes(objects));
    ASSERT_EQ(run_pixsheet(dir, {"export", "src.std", "sheet.png"}).status, 0);
    ASSERT_EQ(run_pixsheet(dir, {"import", "sheet.png", "bank", "--inf"}).status, 0);
    MapCells cells = fresh_map();
    const int odd_values[] = {100, 150, 32767, -32768, -5, 1000};
    for (int x = 0; x < 6; ++x) cells.at(x, 0) = static_cast<std::int16_t>(odd_values[x]);
    cells.at(6, 0) = 36;          // an animation frame beside them
    cells.at(7, 0) = 5;
    cells.at(0, 1) = 99;
    cells.at(99, 49) = 4000;
    cells.at(3, 70) = 12345;  // a row the layout screen never shows
    write_text(dir / "bank.map", map_text(cells));

    // L, then S under another name: the editor writes the values it read.
    const auto run = testing_support::run_script(
        "pixane", "key Space\nwait 100\nkey l\nwait 100\ntype bank\nkey Enter\nwait 100\n"
                  "key s\nwait 100\ntype again\nkey Enter\nwait 100\nkey Esc\nwait 40\nkey y\nwait 100\n", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.err, "");
    ASSERT_EQ(read_bytes(dir / "again.map"), read_bytes(dir / "bank.map")) << "the editor keeps the values";

    const ToolRun drawn = run_pixsheet(dir, {"map", "again.map", "bank.std", "out.png", "--tmx", "out.tmx"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const PngFile png = read_png(dir / "out.png");
    ASSERT_TRUE(png.ok);
    const auto cell_pixels = [&](int cx, int cy) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 256; ++i) pixels.push_back(png.at(cx * 16 + i % 16, cy * 16 + i / 16));
        return pixels;
    };
    const std::vector<std::uint8_t> empty(256, 0);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(cell_pixels(x, 0), empty) << "cell " << x << " holds " << odd_values[x];
    EXPECT_EQ(cell_pixels(99, 49), empty);
    EXPECT_EQ(cell_pixels(7, 0), std::vector<std::uint8_t>(objects[5].begin(), objects[5].end()));
    EXPECT_EQ(cell_pixels(0, 1), std::vector<std::uint8_t>(objects[99].begin(), objects[99].end()));

    const auto tmx = read_bytes(dir / "out.tmx");
    const std::string text(tmx.begin(), tmx.end());
    EXPECT_NE(text.find("<data encoding=\"csv\">\n0,0,0,0,0,0,37,6,0,"), std::string::npos) << "no object: gid 0";

    const ToolRun animated = run_pixsheet(dir, {"gif", "again.map", "bank.std", "out.gif"});
    ASSERT_EQ(animated.status, 0) << animated.err;
    const GifFile gif = read_gif(dir / "out.gif");
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.frames.size(), 3u);
    const int frame_objects[] = {36, 37, 35};
    for (std::size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        for (int i = 0; i < 256; ++i) {
            for (int x = 0; x < 6; ++x) ASSERT_EQ(gif.at(f, x * 16 + i % 16, i / 16), 0) << "cell " << x;
            ASSERT_EQ(gif.at(f, 6 * 16 + i % 16, i / 16), objects[frame_objects[f]][i]);
        }
    }
}

}  // namespace
}  // namespace pixsheet_test
