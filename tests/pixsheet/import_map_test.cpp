// import-map: a Tiled map into NAME.map, from TMX and JSON in each layer format, and what it
// refuses. The maps are written here; tiled_round_trip_test.cpp takes them through Tiled itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "bank_fixture.h"
#include "support/run.h"
#include "tiled_files.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

// Lets text be compared with what read_bytes returns byte for byte, line ends included.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Every plain file of a directory with its bytes, to show that a refused command wrote nothing.
std::map<std::string, std::vector<std::uint8_t>> contents(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Looks at this directory alone: subdirectories are neither listed nor entered, so a test that
    // writes into one has to check it separately.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = read_bytes(e.path());
    return files;
}

// A layer of width x height whose tiles run through empty, every object and one past them
// in turn, less that one: gid 0 or firstgid + 0..99.
Gids sample_gids(int width, int height, std::uint32_t firstgid) {
    Gids gids;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // n runs from 0 to 100: 0 stands for an empty cell and any other n for object n - 1.
            // At (1, 0) n is 7, so with firstgid 5 the gid is 11, object 6. At (0, 0) it is 0, so
            // the 1 x 1 layer is a single empty cell.
            const int n = (x * 7 + y * 3) % 101;
            gids.push_back(n == 0 ? 0 : firstgid + static_cast<std::uint32_t>(n) - 1);
        }
    return gids;
}

// The map file those gids give: rows 0..49 empty but for the layer, rows 50..99 as a fresh
// bank has them.
std::string expected_map(const Gids& gids, int width, std::uint32_t firstgid) {
    MapCells cells = fresh_map();
    // Gids run row by row: with width 3, the gid at index 4 goes to x 1, y 1. Subtracting firstgid
    // turns gid 11 of a set starting at 5 into object 6, and gid 0 becomes -1. Cells outside the
    // layer keep what the fresh map holds.
    for (std::size_t i = 0; i < gids.size(); ++i)
        cells.at(static_cast<int>(i) % width, static_cast<int>(i) / width) =
            static_cast<std::int16_t>(gids[i] == 0 ? -1 : static_cast<int>(gids[i] - firstgid));
    return map_text(cells);
}

TEST(PixsheetImportMap, FillsTheTopLeftOfAFreshMapFromTmxAndJsonInEachLayerFormat) {
    struct Shape {
        int width, height;
        std::uint32_t firstgid;
    };
    // The largest layer allowed, a small one with a shifted firstgid, a single cell, one full row
    // and one full column. Gids from 300 up no longer fit in one byte, which tests how the binary
    // formats put a gid together.
    const Shape shapes[] = {{100, 50, 1}, {3, 2, 5}, {1, 1, 1}, {100, 1, 1}, {1, 50, 300}};
    for (const Shape& shape : shapes) {
        const Gids gids = sample_gids(shape.width, shape.height, shape.firstgid);
        const std::string expected = expected_map(gids, shape.width, shape.firstgid);
        for (const LayerFormatName& f : layer_formats()) {
            const LayerText tmx_layer{"ground", shape.width, shape.height, tmx_data(f.format, gids)};
            const LayerText json_layer{"ground", shape.width, shape.height, json_data(f.format, gids)};
            // TMX and JSON are written from the same gids, so one expected map serves all three
            // files; .tmj and .json carry the same text.
            const std::pair<const char*, std::string> files[] = {
                {"in.tmx", tmx_map(shape.width, shape.height, {shape.firstgid}, {tmx_layer})},
                {"in.tmj", json_map(shape.width, shape.height, {shape.firstgid}, {json_layer})},
                {"in.json", json_map(shape.width, shape.height, {shape.firstgid}, {json_layer})},
            };
            for (const auto& [file, text] : files) {
                SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) + ", " + f.name + ", " + file);
                // A new directory each time, as import-map refuses to replace an existing lay.map
                // without --force.
                const fs::path dir = testing_support::fresh_dir();
                write_text(dir / file, text);
                const ToolRun run = run_pixsheet(dir, {"import-map", file, "lay"});
                ASSERT_EQ(run.status, 0) << run.err;
                // With one tile layer there is nothing to report, so both streams stay empty; the
                // next test covers the note given for several layers.
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(run.out, "");
                ASSERT_EQ(read_bytes(dir / "lay.map"), bytes_of(expected));
            }
        }
    }
}

TEST(PixsheetImportMap, TakesTheFirstTileLayerInFileOrderAndSaysSo) {
    const Gids first = sample_gids(4, 3, 1);
    // Parentheses make twelve gids of value 9, one for each cell of 4 x 3. Were one of the later
    // layers taken, the whole layer would come out as object 8.
    const Gids other(12, 9);
    // The wanted layer sits inside a group, after an object layer and beside an image layer, so
    // the search must enter groups and pass by layers that hold no tiles.
    const std::string tmx =
        "<map orientation=\"orthogonal\" width=\"4\" height=\"3\">\n"
        " <tileset firstgid=\"1\" source=\"a.tsx\"/>\n"
        " <objectgroup id=\"9\" name=\"things\"><object id=\"1\" gid=\"7\" x=\"0\" y=\"0\"/></objectgroup>\n"
        " <group id=\"5\" name=\"g\">\n"
        "  <imagelayer id=\"6\" name=\"sky\"/>\n"
        "  <layer id=\"2\" name=\"ground\" width=\"4\" height=\"3\">" + tmx_data(LayerFormat::zlib, first) + "</layer>\n"
        " </group>\n"
        " <layer id=\"3\" name=\"top\" width=\"4\" height=\"3\">" + tmx_data(LayerFormat::csv, other) + "</layer>\n"
        " <layer id=\"4\" name=\"more\" width=\"4\" height=\"3\">" + tmx_data(LayerFormat::csv, other) + "</layer>\n"
        "</map>\n";
    // The same tree in JSON, with gzip in place of zlib for the first layer.
    const std::string json =
        "{\"type\":\"map\", \"orientation\":\"orthogonal\", \"infinite\":false, \"width\":4, \"height\":3,"
        " \"tilesets\":[{\"firstgid\":1, \"source\":\"a.tsj\"}], \"layers\":["
        " {\"type\":\"objectgroup\", \"name\":\"things\", \"objects\":[]},"
        " {\"type\":\"group\", \"name\":\"g\", \"layers\":[{\"type\":\"imagelayer\", \"name\":\"sky\"},"
        "  {\"type\":\"tilelayer\", \"name\":\"ground\", \"width\":4, \"height\":3, " + json_data(LayerFormat::gzip, first) + "}]},"
        " {\"type\":\"tilelayer\", \"name\":\"top\", \"width\":4, \"height\":3, " + json_data(LayerFormat::csv, other) + "},"
        " {\"type\":\"tilelayer\", \"name\":\"more\", \"width\":4, \"height\":3, " + json_data(LayerFormat::csv, other) + "}]}";
    for (const auto& [file, text] : {std::pair{"in.tmx", tmx}, std::pair{"in.json", json}}) {
        SCOPED_TRACE(file);
        const fs::path dir = testing_support::fresh_dir();
        write_text(dir / file, text);
        const ToolRun run = run_pixsheet(dir, {"import-map", file, "lay"});
        ASSERT_EQ(run.status, 0) << run.err;
        // The count of 3 includes the layer inside the group and leaves out the object and image
        // layers. It is a note on stderr, and the status stays 0.
        EXPECT_EQ(run.err, std::string("pixsheet: ") + file + ": 3 tile layers; only the first, 'ground', was taken\n");
        EXPECT_EQ(read_bytes(dir / "lay.map"), bytes_of(expected_map(first, 4, 1)));
    }
}

TEST(PixsheetImportMap, RefusesWhatTheLayoutCannotHoldWithOneLineAndWritesNothing) {
    const auto tmx_layer = [](int w, int h, const Gids& gids, LayerFormat format = LayerFormat::csv) {
        return LayerText{"l", w, h, tmx_data(format, gids)};
    };
    const auto json_layer = [](int w, int h, const Gids& gids, LayerFormat format = LayerFormat::csv) {
        return LayerText{"l", w, h, json_data(format, gids)};
    };
    const Gids six = {1, 2, 3, 4, 5, 6};
    // Six good gids with one replaced. The shift to firstgid comes before the replacement, so gid
    // is written as given: with(1, 111, 11) is 11, 111, 13, 14, 15, 16. Index at is the tile at x
    // = at % 3, y = at / 3, so 4 is x 1, y 1 in the message.
    const auto with = [&](std::size_t at, std::uint32_t gid, std::uint32_t firstgid = 1) {
        Gids g = six;
        for (auto& v : g) v += firstgid - 1;
        g[at] = gid;
        return g;
    };
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        // A part of the expected line, looked for anywhere in it.
        const char* message;
    };
    // Its first half serves as the broken XML below.
    const std::string valid = tmx_map(3, 2, {1}, {tmx_layer(3, 2, six)});
    // Several cases go one step past a limit: 101 columns, 51 rows, gid 101, gid 111 with firstgid
    // 11 (the last object is 110), and 4294967296, one more than 32 bits hold. The top four bits
    // of a gid are Tiled's flip and turn marks, so 0x80000002 is tile 2 flipped across. Gid 60
    // lies within the first 100, but a second tileset starting at 51 owns it. The 3 x 60 layer
    // sits in a map that would fit, so the layer's own size has to be checked too.
    const Case cases[] = {
        {"too wide", "in.tmx", tmx_map(101, 2, {1}, {tmx_layer(101, 2, Gids(202, 1))}), "the map is 101 x 2 tiles; the layout holds at most 100 x 50"},
        {"too tall", "in.json", json_map(3, 51, {1}, {json_layer(3, 51, Gids(153, 1))}), "the map is 3 x 51 tiles"},
        {"layer larger than the map", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 60, Gids(180, 1))}), "3 x 60"},
        {"flipped across", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, with(4, 0x80000002u))}), "the tile at x 1, y 1 is flipped or rotated"},
        {"flipped up", "in.json", json_map(3, 2, {1}, {json_layer(3, 2, with(2, 0x40000001u))}), "the tile at x 2, y 0 is flipped or rotated"},
        {"turned", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, with(5, 0x20000003u), LayerFormat::zlib)}), "x 2, y 1 is flipped or rotated"},
        {"hexagonal turn", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, with(0, 0x10000001u), LayerFormat::xml)}), "x 0, y 0 is flipped"},
        {"gid past the objects", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, with(3, 101))}), "the tile at x 0, y 1 has gid 101, past the 100 objects (gids 1 to 100)"},
        {"gid past them, firstgid 11", "in.tmj", json_map(3, 2, {11}, {json_layer(3, 2, with(1, 111, 11), LayerFormat::zstd)}), "x 1, y 0 has gid 111, past the 100 objects (gids 11 to 110)"},
        {"gid below the firstgid", "in.tmx", tmx_map(3, 2, {11}, {tmx_layer(3, 2, with(4, 10, 11))}), "x 1, y 1 has gid 10, which no tileset holds (the first starts at 11)"},
        {"gid of a second tileset", "in.tmx", tmx_map(3, 2, {1, 51}, {tmx_layer(3, 2, with(2, 60))}), "x 2, y 0 has gid 60, from another tileset than the first"},
        {"no tileset", "in.json", json_map(3, 2, {}, {json_layer(3, 2, six)}), "x 0, y 0 has gid 1, but the map has no tileset"},
        {"infinite TMX", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, six)}, "orientation=\"orthogonal\" infinite=\"1\""), "an infinite map"},
        {"infinite JSON", "in.json", json_map(3, 2, {1}, {json_layer(3, 2, six)}, "\"orientation\":\"orthogonal\", \"infinite\":true,"), "an infinite map"},
        {"isometric", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, six)}, "orientation=\"isometric\""), "the map is isometric; only orthogonal maps are imported"},
        {"hexagonal", "in.json", json_map(3, 2, {1}, {json_layer(3, 2, six)}, "\"orientation\":\"hexagonal\","), "the map is hexagonal"},
        {"no orientation", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, six)}, ""), "names no orientation"},
        {"unknown encoding", "in.tmx", tmx_map(3, 2, {1}, {{"l", 3, 2, "<data encoding=\"hex\">010203</data>"}}), "encoded as 'hex', which pixsheet cannot read"},
        {"unknown JSON encoding", "in.json", json_map(3, 2, {1}, {{"l", 3, 2, "\"encoding\":\"hex\", \"data\":\"0102\""}}), "encoded as 'hex'"},
        {"unknown compression", "in.tmx", tmx_map(3, 2, {1}, {{"l", 3, 2, "<data encoding=\"base64\" compression=\"lz4\">AAAA</data>"}}), "compressed with 'lz4', which pixsheet cannot read"},
        {"damaged zlib", "in.tmx", tmx_map(3, 2, {1}, {{"l", 3, 2, "<data encoding=\"base64\" compression=\"zlib\">eJzt</data>"}}), "is not zlib data"},
        {"damaged zstd", "in.json", json_map(3, 2, {1}, {{"l", 3, 2, "\"encoding\":\"base64\", \"compression\":\"zstd\", \"data\":\"KLUv/QBYAAAA\""}}), "not zstd data"},
        {"not base64", "in.tmx", tmx_map(3, 2, {1}, {{"l", 3, 2, "<data encoding=\"base64\">AAA*AAAA</data>"}}), "not base64"},
        {"too few tiles", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, Gids(5, 1), LayerFormat::gzip)}), "holds 5 tiles; the layer has 6"},
        {"too many tiles", "in.json", json_map(3, 2, {1}, {json_layer(3, 2, Gids(7, 1), LayerFormat::base64)}), "more than the layer's 6 tiles"},
        {"too many XML tiles", "in.tmx", tmx_map(3, 2, {1}, {tmx_layer(3, 2, Gids(7, 1), LayerFormat::xml)}), "holds 7 tiles"},
        {"a word in the CSV", "in.tmx", tmx_map(3, 2, {1}, {{"l", 3, 2, "<data encoding=\"csv\">1,2,x,4,5,6</data>"}}), "other than a gid after 2 tiles"},
        {"a gid too large for 32 bits", "in.tmx", tmx_map(3, 2, {1}, {{"l", 3, 2, "<data encoding=\"csv\">1,2,4294967296,4,5,6</data>"}}), "other than a gid"},
        {"no tile layer", "in.tmx", tmx_map(3, 2, {1}, {}), "the map has no tile layer"},
        {"a tileset file", "in.tmx", "<?xml version=\"1.0\"?>\n<tileset name=\"t\" tilewidth=\"16\"/>\n", "not a Tiled map (its XML root is <tileset>)"},
        {"broken XML", "in.tmx", valid.substr(0, valid.size() / 2), "not a TMX file (line"},
        {"broken JSON", "in.json", "{\"width\": 3,", "not a JSON file"},
        {"JSON without layers", "in.tmj", "{\"width\": 3, \"height\": 2}", "not a Tiled map"},
        {"JSON width in words", "in.json", "{\"type\":\"map\", \"width\":\"three\", \"height\":2, \"orientation\":\"orthogonal\", \"layers\":[]}", "the map's width is \"three\""},
        {"a gid that is a fraction", "in.json", json_map(3, 2, {1}, {{"l", 3, 2, "\"data\":[1, 2, 3.5, 4, 5, 6]"}}), "holds 3.5, which is no gid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = testing_support::fresh_dir();
        write_text(dir / c.file, c.text);
        // An existing map to protect: its bytes are part of the snapshot below, which must be
        // taken before the command runs.
        write_text(dir / "kept.map", "the user's own map\n");
        const auto before = contents(dir);
        // One name is free and one is taken. --force is given so that the existing kept.map cannot
        // be the reason for the refusal; the cause has to be the input.
        for (const char* name : {"new", "kept"}) {
            const ToolRun run = run_pixsheet(dir, {"import-map", c.file, name, "--force"});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(line_count(run.err), 1) << run.err;
            // rfind with position 0 matches just at the start, so a result of 0 means the line
            // begins with the program and file names.
            EXPECT_EQ(run.err.rfind(std::string("pixsheet: ") + c.file + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(contents(dir), before) << "a refused import writes nothing and replaces nothing";
        }
    }
}

TEST(PixsheetImportMap, TheMapInTheWayIsKeptWithoutForceAndReplacedWithIt) {
    const fs::path dir = testing_support::fresh_dir();
    const Gids gids = sample_gids(5, 5, 1);
    write_text(dir / "in.tmx", tmx_map(5, 5, {1}, {{"l", 5, 5, tmx_data(LayerFormat::csv, gids)}}));
    // The text "mine" is no map, so its bytes tell a kept file from a written one.
    write_text(dir / "lay.map", "mine\n");
    const ToolRun refused = run_pixsheet(dir, {"import-map", "in.tmx", "lay"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("already exists"), std::string::npos) << refused.err;
    EXPECT_EQ(read_bytes(dir / "lay.map"), bytes_of("mine\n"));
    // The refused run left the old file in place, so the same command with --force now has
    // something to replace.
    ASSERT_EQ(run_pixsheet(dir, {"import-map", "in.tmx", "lay", "--force"}).status, 0);
    EXPECT_EQ(read_bytes(dir / "lay.map"), bytes_of(expected_map(gids, 5, 1)));
}

// The editor reads a name as one word of at most 8 characters; a longer one is refused before
// anything is read or written, for each command that names a bank to write.
TEST(PixsheetBankNames, LongerThanEightCharactersAreRefusedAndEightAreTaken) {
    const fs::path dir = testing_support::fresh_dir();
    write_bytes(dir / "b.std", std_bytes(sample_objects()));
    // Makes a good sheet, so that the import below can fail on the bank name alone.
    ASSERT_EQ(run_pixsheet(dir, {"export", "b.std", "sheet.png"}).status, 0);
    write_text(dir / "in.tmx", tmx_map(2, 2, {1}, {{"l", 2, 2, tmx_data(LayerFormat::csv, {1, 2, 3, 0})}}));
    fs::create_directory(dir / "sub");
    const auto before = contents(dir);
    // "ninechars" and "levelnine" have nine characters, one too many. In sub/levelnine the
    // directory is not part of the name: sub/eightchr below is 12 characters long and is taken.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "sheet.png", "ninechars", "--inf", "--map"}, {"import-map", "in.tmx", "ninechars"},
          {"import-map", "in.tmx", "sub/levelnine"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolRun run = run_pixsheet(dir, args);
        // 2, not the 1 that a refused map gives: the fault is in the command line, not in a file.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("the editor loads names of up to 8 characters"), std::string::npos) << run.err;
        EXPECT_EQ(contents(dir), before);
        // contents() passes over directories, so sub needs its own look.
        EXPECT_TRUE(fs::is_empty(dir / "sub"));
    }
    // eightchr is exactly eight characters, the longest name taken.
    EXPECT_EQ(run_pixsheet(dir, {"import", "sheet.png", "eightchr", "--map"}).status, 0);
    EXPECT_TRUE(fs::exists(dir / "eightchr.std"));
    EXPECT_EQ(run_pixsheet(dir, {"import-map", "in.tmx", "sub/eightchr"}).status, 0);
    EXPECT_TRUE(fs::exists(dir / "sub/eightchr.map"));
}

TEST(PixsheetUsage, VersionIsTheToolsetsOwn) {
    const ToolRun run = run_pixsheet(testing_support::fresh_dir(), {"--version"});
    EXPECT_EQ(run.status, 0);
    // PIXANE_VERSION has to be a string literal, because the compiler joins it with its
    // neighbours.
    EXPECT_EQ(run.out, "pixsheet (pixane) " PIXANE_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace pixsheet_test
