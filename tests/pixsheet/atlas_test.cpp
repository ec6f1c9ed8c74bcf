// The atlas: the sheet and its JSON in the layout of Aseprite's export, as engines read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json read_json(const fs::path& path) {
    // json::parse throws on malformed text, and GoogleTest reports the exception as a failure of
    // the calling test.
    const auto bytes = read_bytes(path);
    return json::parse(bytes.begin(), bytes.end());
}

// Flags by the pixels, but object 7 is painted and not flagged.
std::array<bool, 100> some_flags(const Objects& objects) {
    auto flags = flags_by_pixels(objects);
    // Object 7 tells an atlas that goes by the flags from one that goes by the pixels.
    flags[7] = false;
    return flags;
}

TEST(PixsheetAtlas, ListsEachObjectsRectangleOnTheSheetByName) {
    const Objects objects = sample_objects();
    for (const int scale : {1, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "hero.std", std_bytes(objects));
        // With the JSON in a directory below the sheet's, its image entry has to climb out with
        // "..". Side by side, a bare file name would pass without any path being worked out.
        fs::create_directory(dir / "data");
        // The two tags cover a run of several objects and a run of one, the latter at 99, the last
        // object of a bank.
        const ToolRun run = run_pixsheet(dir, {"atlas", "hero.std", "hero.png", "--json", "data/hero.json", "--scale",
                                               std::to_string(scale), "--tag", "walk=12-15", "--tag", "idle=99-99"});
        ASSERT_EQ(run.status, 0) << run.err;
        const json atlas = read_json(dir / "data/hero.json");
        const int side = 16 * scale;
        ASSERT_TRUE(atlas["frames"].is_array());
        ASSERT_EQ(atlas["frames"].size(), 100u);
        for (int k = 0; k < 100; ++k) {
            const json& frame = atlas["frames"][k];
            char name[16];
            // The name is the bank's file name without its suffix, then the object number in two
            // digits, so that the order of the names is the order of the objects.
            std::snprintf(name, sizeof name, "hero-%02d", k);
            EXPECT_EQ(frame["filename"], name);
            // Ten objects to a row. % and / bind as tightly as * and are worked from the left, so
            // object 37 at scale 3 lies at x = 7 * 48 = 336 and y = 3 * 48 = 144.
            EXPECT_EQ(frame["frame"], json({{"x", k % 10 * side}, {"y", k / 10 * side}, {"w", side}, {"h", side}})) << k;
            EXPECT_EQ(frame["sourceSize"], json({{"w", side}, {"h", side}}));
            EXPECT_EQ(frame["spriteSourceSize"], json({{"x", 0}, {"y", 0}, {"w", side}, {"h", side}}));
            EXPECT_EQ(frame["rotated"], false);
            EXPECT_EQ(frame["trimmed"], false);
            EXPECT_EQ(frame["duration"], 100) << "the editor's preview at speed 2";
        }
        const json& meta = atlas["meta"];
        EXPECT_EQ(meta["image"], "../hero.png") << "named from the JSON's own directory";
        EXPECT_EQ(meta["size"], json({{"w", 160 * scale}, {"h", 160 * scale}}));
        // The scale is a JSON string; a number would not compare equal.
        EXPECT_EQ(meta["scale"], std::to_string(scale));
        EXPECT_EQ(meta["frameTags"], json::parse(R"([{"name": "walk", "from": 12, "to": 15, "direction": "forward"},
                                                      {"name": "idle", "from": 99, "to": 99, "direction": "forward"}])"));

        // The rectangles are where export puts the objects.
        ASSERT_EQ(run_pixsheet(dir, {"export", "hero.std", "export.png", "--scale", std::to_string(scale)}).status, 0);
        // Equal bytes mean an equal picture, so the rectangles checked above also fit a sheet made
        // by export.
        EXPECT_EQ(read_bytes(dir / "hero.png"), read_bytes(dir / "export.png"));
    }
}

TEST(PixsheetAtlas, UsedListsOnlyTheFlaggedObjectsAndTagsCountTheirFrames) {
    const Objects objects = sample_objects();
    const auto flags = some_flags(objects);
    const fs::path dir = testing_support::fresh_dir();
    // A .inf carries the flags that --used goes by; a .std has none, and --used with it is refused
    // as bad usage.
    write_bytes(dir / "bank.inf", inf_bytes(objects, flags));
    const ToolRun run = run_pixsheet(dir, {"atlas", "bank.inf", "sheet.png", "--used", "--hash", "--delay", "75", "--tag",
                                           "run=10-12"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without --json the JSON is written beside the sheet, under the sheet's name with the suffix
    // changed.
    const json atlas = read_json(dir / "sheet.json");
    ASSERT_TRUE(atlas["frames"].is_object());
    std::vector<std::string> names, expected;
    // nlohmann::json walks an object in the order of its sorted keys. The two-digit numbers make
    // that the order of the objects, which the comparison with expected relies on.
    for (const auto& [name, frame] : atlas["frames"].items()) {
        names.push_back(name);
        EXPECT_EQ(frame["duration"], 75);
        EXPECT_FALSE(frame.contains("filename")) << "a hash keys its frames by name";
    }
    // A tag counts positions in the list, not object numbers. Object 10 comes after the flagged
    // objects below it, and as 7 is not flagged its position is 9 at most.
    int listed_before_10 = 0;
    for (int k = 0; k < 100; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "bank-%02d", k);
        if (flags[k]) expected.push_back(name);
        if (flags[k] && k < 10) ++listed_before_10;
    }
    EXPECT_EQ(names, expected) << "in object order";
    // Leaving objects out does not close the gaps on the sheet: object 11 stays in column 1 of row
    // 1, at (16, 16), whatever is listed before it.
    EXPECT_EQ(atlas["frames"]["bank-11"]["frame"], json({{"x", 16}, {"y", 16}, {"w", 16}, {"h", 16}}));
    EXPECT_EQ(atlas["meta"]["image"], "sheet.png");
    EXPECT_EQ(atlas["meta"]["frameTags"][0]["from"], listed_before_10);
    EXPECT_EQ(atlas["meta"]["frameTags"][0]["to"], listed_before_10 + 2);
    // The sheet leaves what it does not list blank.
    const PngFile png = read_png(dir / "sheet.png");
    ASSERT_TRUE(png.ok);
    // Object 7 fills columns 112 to 127 of the top 16 rows. It is painted in the bank, so index 0
    // throughout shows that the picture too leaves it out.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(png.at(7 * 16 + i % 16, i / 16), 0) << i;
}

TEST(PixsheetAtlas, RefusesRunsItCannotList) {
    const Objects objects = sample_objects();
    const struct {
        std::vector<std::string> args;
        // The first case is well formed and fails only against the flags in the bank, hence status
        // 1. The others can be refused from the command line alone, hence 2.
        int status;
        const char* message;
    } cases[] = {
        {{"--used", "--tag", "hop=5-8"}, 1, "object 7 is not in the atlas"},
        {{"--tag", "hop=8-5"}, 2, "A not above B"},
        {{"--tag", "hop=5"}, 2, "--tag takes"},
        {{"--tag", "=5-8"}, 2, "--tag takes"},
        {{"--tag", "hop=5-100"}, 2, "0 to 99"},
        {{"--tag", "hop=1-2", "--tag", "hop=3-4"}, 2, "two runs are tagged 'hop'"},
        {{"--tag", "a\tb=1-2"}, 2, "control character"},
        {{"--delay", "0"}, 2, "--delay takes a whole number from 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const fs::path dir = testing_support::fresh_dir();
        // The unflagged object 7 of this bank is what makes the run 5-8 fail under --used.
        write_bytes(dir / "bank.inf", inf_bytes(objects, some_flags(objects)));
        std::vector<std::string> args = {"atlas", "bank.inf", "sheet.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = run_pixsheet(dir, args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Neither of the two files may be there, so a refusal cannot leave a sheet without its
        // JSON.
        EXPECT_FALSE(fs::exists(dir / "sheet.png"));
        EXPECT_FALSE(fs::exists(dir / "sheet.json"));
    }
}

}  // namespace
}  // namespace pixsheet_test
