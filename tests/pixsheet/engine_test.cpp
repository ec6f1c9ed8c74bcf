// The atlas in a game engine: Phaser (from npm, pinned in tests/web's lockfile) loads the sheet
// and its JSON, array and hash alike, in headless Chromium and draws frames of it; the pixels it
// shows are the objects', in the default palette, with the see-through colour showing the
// game's background.
#include <gtest/gtest.h>

#include <filesystem>

#include "bank_fixture.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

TEST(PhaserAtlas, DrawsFramesAsTheObjectsAre) {
    const fs::path web = testing_support::source_dir() / "tests/web";
    ASSERT_TRUE(fs::exists(web / "node_modules/phaser/package.json"))
        << "Phaser is not installed: cd tests/web && npm ci (make test does it)";
    const fs::path node = program_on_path("node");
    ASSERT_FALSE(node.empty()) << "node is not installed";

    const fs::path dir = testing_support::fresh_dir();
    const Objects objects = sample_objects();
    write_bytes(dir / "hero.inf", inf_bytes(objects, flags_by_pixels(objects)));
    constexpr int scale = 2, side = 16 * scale;
    ASSERT_EQ(run_pixsheet(dir, {"atlas", "hero.inf", "array.png", "--scale", "2", "--transparent"}).status, 0);
    ASSERT_EQ(run_pixsheet(dir, {"atlas", "hero.inf", "hash.png", "--scale", "2", "--transparent", "--hash"}).status, 0);

    const int shown[] = {0, 35, 99};
    std::vector<std::string> args = {(testing_support::source_dir() / "tests/pixsheet/phaser_atlas.mjs").string(),
                                      dir.string(), std::to_string(side), "array", "hash", "--"};
    for (const int k : shown) args.push_back("hero-" + std::string(k < 10 ? "0" : "") + std::to_string(k));
    const ToolRun drawn = run_program(node, args, dir);
    ASSERT_EQ(drawn.status, 0) << drawn.out << drawn.err;

    // Each frame at the top left of a cell of 2 x 2 frames.
    const auto rgba = read_bytes(dir / "drawn.rgba");
    constexpr int cell = 2 * side, width = 3 * cell;
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(width) * 2 * cell * 4);
    int mismatches = 0;
    for (int row = 0; row < 2; ++row)
        for (int f = 0; f < 3; ++f)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const std::uint8_t index = objects[shown[f]][(y / scale) * 16 + x / scale];
                    // Colour 0 is the see-through one: the background shows; black 16 does not.
                    const pixels::Rgb expected = index == 0 ? pixels::Rgb{1, 2, 3} : vga_palette()[index];
                    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row * cell + y) * width + f * cell + x) * 4];
                    if (pixels::Rgb(p[0], p[1], p[2]) == expected && p[3] == 255) continue;
                    if (++mismatches < 5)
                        ADD_FAILURE() << (row == 0 ? "array" : "hash") << " frame " << shown[f] << " pixel " << x << "," << y
                                      << " index " << int(index) << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace pixsheet_test
