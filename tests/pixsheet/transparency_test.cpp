// --transparent [INDEX]: the see-through colour in every PNG a command writes (a tRNS entry for
// that index alone) and in the Tiled tileset (trans="RRGGBB"); without it, no trace of one.
#include <gtest/gtest.h>

#include <filesystem>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// The alpha a viewer gives each palette entry: tRNS for the first ones, opaque after.
int alpha_of(const PngFile& png, int index) {
    return index < static_cast<int>(png.palette_alpha.size()) ? png.palette_alpha[index] : 255;
}

std::string text_of(const fs::path& path) {
    const auto bytes = read_bytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST(PixsheetTransparent, MarksTheOneIndexInEveryPngTheCommandWrites) {
    struct Case {
        std::vector<std::string> args;       // before the --transparent part
        std::vector<const char*> pictures;   // the PNG files it writes
    };
    const Case commands[] = {
        {{"export", "bank.std", "sheet.png", "--scale", "2"}, {"sheet.png"}},
        {{"map", "bank.map", "bank.std", "lay.png", "--tmx", "lay.tmx"}, {"lay.png", "lay-sheet.png"}},
        {{"atlas", "bank.std", "atlas.png"}, {"atlas.png"}},
    };
    // How the option is given, and the index it means.
    const std::pair<std::vector<std::string>, int> forms[] = {
        {{"--transparent"}, 0}, {{"--transparent", "7"}, 7}, {{"--transparent=255"}, 255}, {{}, -1}};
    for (const Case& command : commands)
        for (const auto& [form, index] : forms) {
            SCOPED_TRACE(::testing::PrintToString(command.args) + " " + ::testing::PrintToString(form));
            const fs::path dir = testing_support::fresh_dir();
            write_bytes(dir / "bank.std", std_bytes(sample_objects()));
            write_text(dir / "bank.map", map_text(fresh_map()));
            // The option before the file names too: a number right after it is its index.
            std::vector<std::string> args = {command.args.front()};
            args.insert(args.end(), form.begin(), form.end());
            args.insert(args.end(), command.args.begin() + 1, command.args.end());
            const ToolRun run = run_pixsheet(dir, args);
            ASSERT_EQ(run.status, 0) << run.err;
            for (const char* name : command.pictures) {
                const PngFile png = read_png(dir / name);
                ASSERT_TRUE(png.ok) << name << ": " << png.error;
                EXPECT_EQ(png.palette, vga_palette()) << name;
                if (index < 0) {
                    EXPECT_TRUE(png.palette_alpha.empty()) << name << " has a tRNS chunk";
                    continue;
                }
                for (int i = 0; i < 256; ++i) ASSERT_EQ(alpha_of(png, i), i == index ? 0 : 255) << name << " index " << i;
            }
        }
}

TEST(PixsheetTransparent, GivesTheTiledTilesetTheColourOfTheIndex) {
    const struct {
        std::vector<std::string> option;
        const char* trans;  // "" for none
    } cases[] = {
        {{"--transparent"}, " trans=\"000000\""},
        {{"--transparent", "40"}, " trans=\"ff0000\""},  // the default palette's bright red
        {{"--transparent=15"}, " trans=\"ffffff\""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.option));
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "bank.std", std_bytes(sample_objects()));
        write_text(dir / "bank.map", map_text(fresh_map()));
        for (const bool external : {false, true}) {
            std::vector<std::string> args = {"map", "bank.map", "bank.std", "lay.png", "--tmx", "lay.tmx", "--force"};
            if (external) args.insert(args.end(), {"--tsx", "tiles.tsx"});
            args.insert(args.end(), c.option.begin(), c.option.end());
            const ToolRun run = run_pixsheet(dir, args);
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string tileset = text_of(dir / (external ? "tiles.tsx" : "lay.tmx"));
            const std::string image = std::string("<image source=\"") + (external ? "tiles" : "lay") + "-sheet.png\"" + c.trans +
                                      " width=\"160\" height=\"160\"/>";
            EXPECT_NE(tileset.find(image), std::string::npos) << tileset.substr(0, 400);
        }
    }
}

TEST(PixsheetTransparent, TakesAnIndexFrom0To255) {
    for (const std::string bad : {"--transparent=256", "--transparent=-1", "--transparent=x", "--transparent="}) {
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "bank.std", std_bytes(sample_objects()));
        const ToolRun run = run_pixsheet(dir, {"export", "bank.std", "sheet.png", bad});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        EXPECT_FALSE(fs::exists(dir / "sheet.png"));
    }
}

}  // namespace
}  // namespace pixsheet_test
