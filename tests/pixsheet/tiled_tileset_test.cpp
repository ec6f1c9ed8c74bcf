// The tileset in a file of its own (map --tsx), drawn by Tiled's own renderer, tmxrasterizer:
// the same picture as the map with its tileset inside, with a see-through colour or without,
// and the picture `map` draws itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// Every cell of the shown rows holds an object, a few none.
MapCells full_map() {
    MapCells cells = fresh_map();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) cells.at(x, y) = static_cast<std::int16_t>((x * 7 + y * 3) % 13 == 0 ? -1 : (x + y * 10) % 100);
    return cells;
}

TEST(TiledTileset, AnExternalTilesetDrawsAsTheEmbeddedOne) {
    ASSERT_FALSE(program_on_path("tmxrasterizer").empty()) << "tmxrasterizer is not installed (the tiled package has it)";
    const fs::path dir = testing_support::fresh_dir();
    const MapCells cells = full_map();
    write_bytes(dir / "bank.std", std_bytes(sample_objects()));
    write_text(dir / "lay.map", map_text(cells));
    fs::create_directories(dir / "maps");
    fs::create_directories(dir / "tilesets");
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "--transparent" : "opaque");
        std::vector<std::string> embedded = {"map", "lay.map", "bank.std", "lay.png", "--tmx", "inside.tmx", "--force"};
        std::vector<std::string> external = {"map",  "lay.map", "bank.std", "lay.png", "--tmx", "maps/outside.tmx",
                                             "--tsx", "tilesets/bank.tsx", "--force"};
        if (transparent) embedded.push_back("--transparent"), external.push_back("--transparent");
        ASSERT_EQ(run_pixsheet(dir, embedded).status, 0);
        ASSERT_EQ(run_pixsheet(dir, external).status, 0);
        EXPECT_TRUE(fs::exists(dir / "tilesets/bank-sheet.png")) << "the sheet lies beside its tileset";

        for (const char* map : {"inside.tmx", "maps/outside.tmx"}) {
            const ToolRun drawn = run_tiled_program("tmxrasterizer", dir, {map, std::string(map) + ".png"});
            ASSERT_EQ(drawn.status, 0) << map << ": " << drawn.err;
        }
        const PngFile inside = read_png(dir / "inside.tmx.png");
        const PngFile outside = read_png(dir / "maps/outside.tmx.png");
        ASSERT_TRUE(inside.ok && outside.ok) << inside.error << outside.error;
        ASSERT_EQ(inside.width, 1600);
        ASSERT_EQ(inside.height, 800);
        EXPECT_TRUE(inside.pixels == outside.pixels) << "the two forms draw alike";

        // What Tiled draws is what map drew: its colours where a tile is, see-through where none
        // is, and where the tiles have the see-through colour.
        const PngFile own = read_png(dir / "lay.png");
        ASSERT_TRUE(own.ok);
        int mismatches = 0;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1600; ++x) {
                const std::uint8_t* rgba = &inside.pixels[(static_cast<std::size_t>(y) * 1600 + x) * 4];
                const bool empty = cells.at(x / 16, y / 16) < 0;
                const std::uint8_t index = own.at(x, y);
                // Tiled's trans is a colour: every black index (0, 16, 248..255) goes with it.
                const bool clear = empty || (transparent && vga_palette()[index] == vga_palette()[0]);
                const bool ok = clear ? rgba[3] == 0
                                      : rgba[3] == 255 && pixels::Rgb(rgba[0], rgba[1], rgba[2]) == vga_palette()[index];
                if (!ok && ++mismatches < 5) ADD_FAILURE() << "pixel " << x << "," << y << " index " << int(index);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace
}  // namespace pixsheet_test
