// Sheets out of the bank and back: export, import and the files they write.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// Object k with every flag as its pixels say, except that some empty-looking objects are
// flagged and some painted ones are not, so that --used is seen to go by the flag.
std::array<bool, 100> mixed_flags(const Objects& objects) {
    auto flags = flags_by_pixels(objects);
    flags[7] = false;
    flags[58] = false;
    flags[13] = true;  // empty (13 % 9 == 4) but flagged
    return flags;
}

TEST(PixsheetExport, SheetIsTheBankInRowsOfTenWithTheVgaPaletteAndPixelShape) {
    const fs::path dir = testing_support::fresh_dir();
    const Objects objects = sample_objects();
    write_bytes(dir / "bank.std", std_bytes(objects));
    const ToolRun run = run_pixsheet(dir, {"export", "bank.std", "sheet.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const PngFile png = read_png(dir / "sheet.png");
    // Stops here on an unreadable sheet, as the checks below would only repeat that failure.
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 160);
    EXPECT_EQ(png.height, 160);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.palette, vga_palette());
    ASSERT_TRUE(png.has_phys);
    EXPECT_EQ(png.phys_x * 6, png.phys_y * 5) << "pixels 5 wide to 6 high";
    // Object k sits in column k % 10 and row k / 10, and its pixel i in column i % 16 and row i /
    // 16 of that cell. Pixel 20 of object 37 is thus looked for at x = 7 * 16 + 4 = 116, y = 3 *
    // 16 + 1 = 49.
    for (int k = 0; k < 100; ++k)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(png.at(k % 10 * 16 + i % 16, k / 10 * 16 + i / 16), objects[k][i]) << "object " << k << " pixel " << i;
}

// Works out what each pixel of the sheet should be from the options alone and compares the whole
// picture, grid lines included.
TEST(PixsheetExport, ScaleGridAndUsedLayTheObjectsOutAsAsked) {
    struct Case {
        std::vector<std::string> options;
        int scale;
        bool grid;
        bool used;
    };
    // The scale is given both as two arguments and as one with an equals sign, so both spellings
    // are covered. The last case combines all three options at scale 16.
    const Case cases[] = {
        {{"--scale", "3"}, 3, false, false},
        {{"--grid"}, 1, true, false},
        {{"--scale=2", "--grid"}, 2, true, false},
        {{"--used"}, 1, false, true},
        {{"--grid", "--used", "--scale", "16"}, 16, true, true},
    };
    const Objects objects = sample_objects();
    // Flags that differ from what the pixels suggest; with flags_by_pixels the --used cases could
    // not tell a choice by flag from a choice by content.
    const auto flags = mixed_flags(objects);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "bank.inf", inf_bytes(objects, flags));
        std::vector<std::string> args = {"export", "bank.inf", "sheet.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = run_pixsheet(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const PngFile png = read_png(dir / "sheet.png");
        ASSERT_TRUE(png.ok);
        const int cell = 16 * c.scale;
        // The distance from one object's left edge to the next one's: the scaled object and, with
        // a grid, one line pixel that is never scaled.
        const int pitch = cell + (c.grid ? 1 : 0);
        // Grid lines lie between objects only, so the one after the last object is taken off
        // again. Scale 2 with a grid has a pitch of 33 and a width of 10 * 33 - 1 = 329.
        ASSERT_EQ(png.width, 10 * pitch - (c.grid ? 1 : 0));
        ASSERT_EQ(png.height, png.width);
        int mismatches = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                // Work back from the picture's pixel to the object pixel it shows.
                const bool in_gap = x % pitch >= cell || y % pitch >= cell;
                // At scale 2 with a grid, x = 70 and y = 35 give k = 1 * 10 + 2 = 12 and, from the
                // remainders 4 and 2, i = 1 * 16 + 2 = 18.
                const int k = y / pitch * 10 + x / pitch;
                const int i = (y % pitch) / c.scale * 16 + (x % pitch) / c.scale;
                // The gap has to be tested first: on a grid line i can reach 256 or more, which is
                // no pixel of an object. Grid lines are index 24 also next to objects that --used
                // has blanked to 0.
                const int expected = in_gap ? 24 : (c.used && !flags[k]) ? 0 : objects[k][i];
                // Only mismatches are counted, and the first four are reported one by one; a wrong
                // layout would otherwise print thousands of lines. The total is checked after the
                // loop.
                if (png.at(x, y) != expected && ++mismatches < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(png.at(x, y)) << ", not " << expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PixsheetRoundTrip, ExportThenImportGivesTheSameBytes) {
    const Objects objects = sample_objects();
    // A .std bank brings no flags, so import has to derive them from the pixels. Flags made the
    // same way let both sources be held to the same three files.
    const auto flags = flags_by_pixels(objects);
    struct Case {
        const char* source;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {{"bank.std", std_bytes(objects)}, {"bank.inf", inf_bytes(objects, flags)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / c.source, c.bytes);
        ASSERT_EQ(run_pixsheet(dir, {"export", c.source, "sheet.png"}).status, 0);
        // The import gets neither a scale nor a grid option, and --inf asks for the .inf and .dat
        // files beside the .std.
        const ToolRun run = run_pixsheet(dir, {"import", "sheet.png", "back", "--inf"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "") << "an indexed sheet changes no colour";
        EXPECT_EQ(read_bytes(dir / "back.std"), std_bytes(objects));
        EXPECT_EQ(read_bytes(dir / "back.inf"), inf_bytes(objects, flags));
        EXPECT_EQ(read_bytes(dir / "back.dat"), dat_bytes(flags));
        EXPECT_FALSE(fs::exists(dir / "back.map")) << "the map is written only when asked";
    }
}

// Whatever export made, import reads back: the scale and the grid found from the sheet's size
// or said again, the see-through colour kept as an index. --used blanks the objects whose flag
// is 0, so the bank here has flags by its pixels and comes back whole.
TEST(PixsheetRoundTrip, EveryExportComesBackAsTheSameStd) {
    const Objects objects = sample_objects();
    const auto flags = flags_by_pixels(objects);
    struct Case {
        std::vector<std::string> export_options;
        std::vector<std::string> import_options;
    };
    // The sizes to be recognised include 320 for scale 2, 169 for a grid at scale 1 and 10 * 81 -
    // 1 = 809 for a grid at scale 5. Two of the cases at 809 name only the grid or only the scale
    // and leave the other to be found. --transparent is tried with and without a value.
    const Case cases[] = {
        {{"--scale", "2"}, {}},
        {{"--scale", "16"}, {}},
        {{"--grid"}, {}},
        {{"--grid", "--scale", "5"}, {}},
        {{"--grid", "--scale", "5"}, {"--grid"}},
        {{"--grid", "--scale", "5"}, {"--scale", "5"}},
        {{"--scale", "7"}, {"--scale", "7"}},
        {{"--used"}, {}},
        {{"--transparent"}, {}},
        {{"--transparent", "16", "--scale", "3", "--grid", "--used"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.export_options) + " then " + ::testing::PrintToString(c.import_options));
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "bank.inf", inf_bytes(objects, flags));
        std::vector<std::string> out = {"export", "bank.inf", "sheet.png"};
        out.insert(out.end(), c.export_options.begin(), c.export_options.end());
        ASSERT_EQ(run_pixsheet(dir, out).status, 0);
        std::vector<std::string> in = {"import", "sheet.png", "back"};
        in.insert(in.end(), c.import_options.begin(), c.import_options.end());
        const ToolRun run = run_pixsheet(dir, in);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "") << "taken by its indices";
        // Only the .std is compared, since without --inf the import is not asked for flags.
        EXPECT_EQ(read_bytes(dir / "back.std"), std_bytes(objects));
    }
}

// Sheets of a few objects at a scale, with a grid or without: the options say how they lie, and
// each block is read by its top-left pixel (a stray pixel elsewhere in it changes nothing).
TEST(PixsheetImport, ScaledSheetsOfFewObjectsAreReadAsTheOptionsSay) {
    struct Case {
        int across, down, scale;
        bool grid;
    };
    // These come to 144 x 96, 129 x 194, 329 x 32 and 256 x 256 pixels, none of them a full sheet
    // of 100 objects.
    const Case cases[] = {{3, 2, 3, false}, {2, 3, 4, true}, {10, 1, 2, true}, {1, 1, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.across) + " x " + std::to_string(c.down) + " at scale " + std::to_string(c.scale) +
                     (c.grid ? " with a grid" : ""));
        const int pitch = 16 * c.scale + (c.grid ? 1 : 0);
        const int width = c.across * pitch - (c.grid ? 1 : 0), height = c.down * pitch - (c.grid ? 1 : 0);
        // Starts as index 24 everywhere. The loops below overwrite the objects' pixels, so with a
        // grid only its lines keep that value, and without one nothing does.
        std::vector<std::uint16_t> indices(static_cast<std::size_t>(width) * height, 24);
        // Neighbouring objects differ by 31 at the same pixel, so objects read in the wrong order
        // show up. Object 2, pixel 200 is (62 + 200) % 256 = 6.
        const auto expected = [](int j, int i) { return static_cast<std::uint16_t>((j * 31 + i) % 256); };
        for (int j = 0; j < c.across * c.down; ++j)
            for (int i = 0; i < 256; ++i)
                for (int dy = 0; dy < c.scale; ++dy)
                    for (int dx = 0; dx < c.scale; ++dx) {
                        // With two objects across, scale 4 and a grid, the pitch is 65: object 3,
                        // pixel 18, dx = 1, dy = 0 lands at x = 65 + 2 * 4 + 1 = 74 and y = 65 + 4
                        // = 69.
                        const int x = j % c.across * pitch + i % 16 * c.scale + dx;
                        const int y = j / c.across * pitch + i / 16 * c.scale + dy;
                        // Never the top-left pixel of a block, the one that import reads. At scale
                        // 3 the strays are (1, 2) and (2, 1); at scale 2 the sum stays below 3, so
                        // that case has none.
                        const bool stray = (dx != 0 || dy != 0) && (dx + dy) % 3 == 0;
                        indices[static_cast<std::size_t>(y) * width + x] = stray ? 77 : expected(j, i);
                    }
        const fs::path dir = testing_support::fresh_dir();
        write_png(dir / "few.png", width, height, PNG_COLOR_TYPE_PALETTE, 8, indices, vga_palette());
        std::vector<std::string> args = {"import", "few.png", "few", "--scale", std::to_string(c.scale)};
        if (c.grid) args.push_back("--grid");
        const ToolRun run = run_pixsheet(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto bytes = read_bytes(dir / "few.std");
        // 100 objects of 256 bytes, however few the sheet holds. The size is asserted before the
        // loop indexes into the bytes.
        ASSERT_EQ(bytes.size(), 25600u);
        // Objects past the end of the sheet must come out as all zeros.
        for (int k = 0; k < 100; ++k)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(bytes[k * 256 + i], k < c.across * c.down ? expected(k, i) : 0) << "object " << k << " pixel " << i;
    }
}

// Without options these sheets are taken at scale 1 and without a grid, and object numbers run on
// from row to row whatever the width.
TEST(PixsheetImport, SmallerSheetsGiveTheirObjectsInReadingOrder) {
    // The last sheet is nine objects wide, so its second row starts with object 9, which in a full
    // sheet would end the first row.
    const std::pair<int, int> sizes[] = {{16, 16}, {32, 48}, {160, 16}, {16, 160}, {48, 32}, {144, 160}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const fs::path dir = testing_support::fresh_dir();
        // Object j of the sheet: pixel (x, y) = j + 1 + x + 16 y (mod 256), never all 0.
        const int across = width / 16;
        std::vector<std::uint16_t> indices(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // On the 32 x 48 sheet, x = 20 and y = 35 belong to object 2 * 2 + 1 = 5 and get 5
                // + 1 + 4 + 16 * 3 = 58. The check further down expects the same from k = 5, i =
                // 52.
                const int j = y / 16 * across + x / 16;
                indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint16_t>((j + 1 + x % 16 + 16 * (y % 16)) % 256);
            }
        write_png(dir / "small.png", width, height, PNG_COLOR_TYPE_PALETTE, 8, indices, vga_palette());
        const ToolRun run = run_pixsheet(dir, {"import", "small.png", "part", "--inf"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto std_file = read_bytes(dir / "part.std");
        ASSERT_EQ(std_file.size(), 25600u);
        const int count = across * (height / 16);
        std::array<bool, 100> flags{};
        for (int k = 0; k < 100; ++k) {
            // Since no object on the sheet is empty, import should flag exactly the first count
            // objects and leave the blank rest unflagged.
            flags[k] = k < count;
            for (int i = 0; i < 256; ++i) {
                const int expected = k < count ? (k + 1 + i) % 256 : 0;
                ASSERT_EQ(std_file[k * 256 + i], expected) << "object " << k << " pixel " << i;
            }
        }
        EXPECT_EQ(read_bytes(dir / "part.dat"), dat_bytes(flags));
    }
}

// A short palette is the default one as far as it goes: the indices are kept.
TEST(PixsheetImport, IndexedSheetsOfLowBitDepthsAndShortPalettesKeepTheirIndices) {
    const fs::path dir = testing_support::fresh_dir();
    std::vector<std::uint16_t> indices(32 * 16);
    // Every value stays below 16 to fit into four bits. The zeros at multiples of 7 break the
    // 16-pixel rhythm, so the two objects differ: pixel 7 is 0 in the first and 7 in the second.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i % 7 == 0 ? 0 : i % 16);
    const std::vector<pixels::Rgb> sixteen(vga_palette().begin(), vga_palette().begin() + 16);
    write_png(dir / "four.png", 32, 16, PNG_COLOR_TYPE_PALETTE, 4, indices, sixteen);
    const ToolRun run = run_pixsheet(dir, {"import", "four.png", "four"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "") << "taken by its indices";
    const auto bytes = read_bytes(dir / "four.std");
    ASSERT_EQ(bytes.size(), 25600u);
    // The sheet is 32 pixels wide, so a row of object j starts 16 * j into a sheet row: object 1,
    // pixel 23 is indices[32 + 16 + 7], or indices[55].
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(bytes[j * 256 + i], indices[(i / 16) * 32 + j * 16 + i % 16]) << j << " " << i;
}

TEST(PixsheetImport, MapIsWrittenFreshOnlyWithMapAndOtherwiseLeftAlone) {
    const fs::path dir = testing_support::fresh_dir();
    write_bytes(dir / "bank.std", std_bytes(sample_objects()));
    ASSERT_EQ(run_pixsheet(dir, {"export", "bank.std", "sheet.png"}).status, 0);
    ASSERT_EQ(run_pixsheet(dir, {"import", "sheet.png", "new", "--map"}).status, 0);
    EXPECT_EQ(read_bytes(dir / "new.map").size(), 25000u);
    const std::string map = map_text(fresh_map());
    EXPECT_EQ(read_bytes(dir / "new.map"), std::vector<std::uint8_t>(map.begin(), map.end()));

    write_text(dir / "mine.map", "my own layout\n");
    // --force permits overwriting, yet mine.map is no output of this command without --map. Its 14
    // bytes are the length of the text written above, while a fresh map has 25000.
    ASSERT_EQ(run_pixsheet(dir, {"import", "sheet.png", "mine", "--inf", "--force"}).status, 0);
    EXPECT_EQ(read_bytes(dir / "mine.map").size(), 14u) << "--force without --map leaves the map";
}

// Each command runs twice in the same directory: first it has to refuse and leave everything as it
// was, then with --force it has to go through.
TEST(PixsheetOutputs, AFileInTheWayStopsTheCommandBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        const char* in_the_way;
        std::vector<const char*> not_written;
    };
    // The file in the way is often one whose name the command derives itself, such as
    // out-sheet.png from out.tmx, set-sheet.png's neighbour set.tsx, or out.json from out.png. The
    // last list holds the command's other outputs, which must not appear either.
    const Case cases[] = {
        {{"export", "bank.std", "sheet.png"}, "sheet.png", {}},
        {{"import", "sheet.png", "out", "--inf"}, "out.dat", {"out.std", "out.inf"}},
        {{"import", "sheet.png", "out", "--map"}, "out.map", {"out.std"}},
        {{"map", "bank.map", "bank.std", "out.png", "--tmx", "out.tmx"}, "out-sheet.png", {"out.png", "out.tmx"}},
        {{"gif", "bank.map", "bank.std", "out.gif"}, "out.gif", {}},
        {{"map", "bank.map", "bank.std", "out.png", "--tmx", "out.tmx", "--tsx", "set.tsx"}, "set.tsx",
         {"out.png", "out.tmx", "set-sheet.png"}},
        {{"atlas", "bank.std", "out.png"}, "out.json", {"out.png"}},
        {{"anim", "bank.std", "out.webp", "--objects", "3-9"}, "out.webp", {}},
        {{"c", "bank.std", "out.h", "--map", "bank.map"}, "out.h", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "bank.std", std_bytes(sample_objects()));
        write_text(dir / "bank.map", map_text(fresh_map()));
        std::vector<std::uint16_t> indices(16 * 16, 3);
        write_png(dir / "sheet.png", 16, 16, PNG_COLOR_TYPE_PALETTE, 8, indices, vga_palette());
        // For the export case sheet.png already stands in the way as a picture. Writing text over
        // it here would also spoil the input of the import cases, which is why that name is left
        // out.
        if (std::string(c.in_the_way) != "sheet.png") write_text(dir / c.in_the_way, "keep me");
        const auto before = read_bytes(dir / c.in_the_way);

        const ToolRun refused = run_pixsheet(dir, c.args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(line_count(refused.err), 1) << refused.err;
        EXPECT_NE(refused.err.find(c.in_the_way), std::string::npos) << refused.err;
        EXPECT_EQ(read_bytes(dir / c.in_the_way), before);
        // Has to be checked before the forced run, which is free to create these files.
        for (const char* name : c.not_written) EXPECT_FALSE(fs::exists(dir / name)) << name;

        auto forced = c.args;
        forced.push_back("--force");
        const ToolRun run = run_pixsheet(dir, forced);
        EXPECT_EQ(run.status, 0) << run.err;
        // Different bytes show that the file was really replaced, which the exit status alone
        // would not.
        EXPECT_NE(read_bytes(dir / c.in_the_way), before);
        // Looks through the whole directory after both runs, so a temporary file left by the
        // refused one would be caught as well.
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
    }
}

TEST(PixsheetOutputs, AnInputIsNeverItsOwnOutput) {
    const fs::path dir = testing_support::fresh_dir();
    write_bytes(dir / "bank.std", std_bytes(sample_objects()));
    // The output is the input under another spelling, so comparing the two arguments as text would
    // not be enough. --force rules out that the command stops merely because the file exists.
    const ToolRun run = run_pixsheet(dir, {"export", "bank.std", "./bank.std", "--force"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_bytes(dir / "bank.std"), std_bytes(sample_objects()));
}

}  // namespace
}  // namespace pixsheet_test
