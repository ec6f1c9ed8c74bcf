// C for programs of the toolset's time and of today: the header of `pixsheet c` and the loader
// of docs/examples, each compiled as C89 by gcc and by tcc, run, and their pictures held against
// what the editor shows of the same bank under the headless host: the working copy of an object,
// and the layout screen's window.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "bank_fixture.h"
#include "support/run.h"
#include "support/editor_steps.h"
#include "support/script.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;
namespace screen = testing_support::editor_screen;

// Ascending, because the key loop in SetUpTestSuite can step forward but not back. Object 1 has
// just its last pixel set, 13 is blank, and 57 has pixels but a cleared flag.
constexpr int objects_shown[] = {0, 1, 13, 57, 99};

// A layout whose window (columns 0..19, rows 0..10) holds objects, empty cells of two kinds and
// a cell above 99, which names no object.
MapCells window_map() {
    MapCells cells = fresh_map();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 20; ++x) cells.at(x, y) = static_cast<std::int16_t>((x * 7 + y * 13) % 100);
    // These cells must lie inside the 20 x 11 window to be seen; (19, 10) is its last cell, where
    // the formula alone gives 263 % 100 = 63.
    cells.at(3, 0) = -1;
    cells.at(4, 4) = -7;
    cells.at(19, 10) = 150;
    return cells;
}

std::array<bool, 100> mixed_flags() {
    auto flags = flags_by_pixels(sample_objects());
    // Makes flag and pixels disagree for one object, so a program that works the flag out from the
    // pixels instead of reading it gives the wrong answer for 57.
    flags[57] = false;
    return flags;
}

// The 16 x 16 block at (x, y) of a 320 x 200 picture, or its top `lines` lines whole.
std::vector<std::uint8_t> block(const std::vector<std::uint8_t>& picture, int x, int y) {
    // Rows lie 320 bytes apart: for x 5 and y 2 the copy starts at byte 645 and its next row at
    // 965. at() throws if the block runs past the end of the picture.
    std::vector<std::uint8_t> out;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) out.push_back(picture.at(static_cast<std::size_t>(y + r) * 320 + x + c));
    return out;
}
std::vector<std::uint8_t> top_lines(const std::vector<std::uint8_t>& picture, int lines) {
    return {picture.begin(), picture.begin() + 320 * lines};
}

// The bank, the editor's dumps and the generated header are made once in dir_ and shared by the
// tests of the suite, so a test must leave those files as they are and do its spoiling on copies.
class CPrograms : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = testing_support::fresh_dir();
        const Objects objects = sample_objects();
        write_bytes(dir_ / "bank.std", std_bytes(objects));
        write_bytes(dir_ / "bank.inf", inf_bytes(objects, mixed_flags()));
        write_bytes(dir_ / "bank.dat", dat_bytes(mixed_flags()));
        write_text(dir_ / "bank.map", map_text(window_map()));

        // The editor loads the bank, goes to each object in turn and shows it in its working
        // copy, then opens the layout screen.
        testing_support::Script s;
        s.key("Space", 100).mouse(310, 199).wait(40).load("bank", 100, 100);
        // row and position follow where the keys have taken the editor. A PgDn sets position back
        // to 0, so from 1 to 13 the keys are one PgDn and three KP+, and from 13 to 57 four PgDn
        // and seven KP+.
        int row = 0, position = 0;
        for (const int k : objects_shown) {
            for (; row < k / 10; ++row, position = 0) s.key("PgDn", 40);
            for (; position < k % 10; ++position) s.key("KP+", 40);
            s.dump("object-" + std::to_string(k));
        }
        s.key("F8", 100).dump("window").key("q", 40).key("Space", 40).key("Esc", 40).key("y", 100);
        const auto editor = s.run("pixane", dir_);
        ASSERT_EQ(editor.status, 0) << editor.err;

        // sprites.h has to exist before build() runs, since the include path there points at dir_.
        ASSERT_EQ(run_pixsheet(dir_, {"c", "bank.inf", "sprites.h", "--map", "bank.map"}).status, 0);
        // -Werror turns a warning into a failed build. A compiler that is not found leaves an
        // empty path here, and the tests report it.
        compilers_ = {{"gcc", program_on_path("gcc"), {"-std=c89", "-pedantic", "-Wall", "-Werror"}},
                      {"tcc", program_on_path("tcc"), {"-std=c89", "-Wall", "-Werror"}}};
    }

    struct Compiler {
        std::string name;
        fs::path exe;
        std::vector<std::string> flags;
    };

    // docs/examples/NAME.c built with the compiler, beside the bank: the program's path.
    static fs::path build(const Compiler& compiler, const std::string& name) {
        // The compiler's name is part of the file name, so the gcc and tcc builds of one example
        // do not overwrite each other.
        const fs::path program = dir_ / (name + "-" + compiler.name);
        std::vector<std::string> args = compiler.flags;
        args.insert(args.end(), {"-I", dir_.string(), "-o", program.string(),
                                 (testing_support::source_dir() / "docs/examples" / (name + ".c")).string()});
        const ToolRun run = run_program(compiler.exe, args, dir_);
        EXPECT_EQ(run.status, 0) << compiler.name << " " << name << ".c:\n" << run.out << run.err;
        EXPECT_EQ(run.out + run.err, "") << "no warning";
        return program;
    }

    static fs::path dir_;
    static std::vector<Compiler> compilers_;
};
fs::path CPrograms::dir_;
std::vector<CPrograms::Compiler> CPrograms::compilers_;

TEST_F(CPrograms, DrawTheObjectsAndTheWindowAsTheEditorShowsThem) {
    const Objects objects = sample_objects();
    for (const Compiler& compiler : compilers_) {
        SCOPED_TRACE(compiler.name);
        ASSERT_FALSE(compiler.exe.empty()) << compiler.name << " is not installed (tools/install-deps.sh installs it)";
        const fs::path bankview = build(compiler, "bankview");
        const fs::path sprite = build(compiler, "sprite");
        // build() records failures without stopping; without this check the loop would run
        // programs that may not exist.
        if (HasFailure()) return;
        for (const int k : objects_shown) {
            SCOPED_TRACE("object " + std::to_string(k));
            const auto shown = block(read_bytes(dir_ / ("object-" + std::to_string(k))), screen::copy_x, screen::copy_y);
            // Proves that the key presses reached object k before its dump is used as the
            // reference for both programs.
            ASSERT_EQ(shown, std::vector<std::uint8_t>(objects[k].begin(), objects[k].end())) << "the editor went to it";
            const std::string x = std::to_string(screen::copy_x), y = std::to_string(screen::copy_y);
            // Drawn at the place of the editor's working copy, so the same crop fits all three
            // pictures.
            const ToolRun loaded = run_program(bankview, {"bank", "object", std::to_string(k), x, y, "loaded"}, dir_);
            ASSERT_EQ(loaded.status, 0) << loaded.err;
            // The flag comes from the .inf, the row's counter from the .dat.
            const auto flags = mixed_flags();
            // k / 10 * 10 rounds down to the row's first object. For 57 that is 50, and 8 of
            // 50..59 are flagged: 57 was cleared and 58 is blank, so the line expected is "object
            // 57: row 5, position 7, empty; 8 in its row".
            const int in_row = static_cast<int>(std::count(flags.begin() + k / 10 * 10, flags.begin() + k / 10 * 10 + 10, true));
            EXPECT_EQ(loaded.out, "object " + std::to_string(k) + ": row " + std::to_string(k / 10) + ", position " +
                                      std::to_string(k % 10) + (flags[k] ? ", used; " : ", empty; ") + std::to_string(in_row) +
                                      " in its row\n");
            ASSERT_EQ(run_program(sprite, {"object", std::to_string(k), x, y, "compiled"}, dir_).status, 0);
            EXPECT_EQ(block(read_bytes(dir_ / "loaded"), screen::copy_x, screen::copy_y), shown);
            EXPECT_EQ(block(read_bytes(dir_ / "compiled"), screen::copy_x, screen::copy_y), shown);
        }
        // 11 rows of 16 lines make 176; what the layout screen shows below them is not compared.
        const auto window = top_lines(read_bytes(dir_ / "window"), 176);
        ASSERT_EQ(run_program(bankview, {"bank", "window", "0", "0", "loaded"}, dir_).status, 0);
        ASSERT_EQ(run_program(sprite, {"window", "0", "0", "compiled"}, dir_).status, 0);
        EXPECT_EQ(top_lines(read_bytes(dir_ / "loaded"), 176), window);
        EXPECT_EQ(top_lines(read_bytes(dir_ / "compiled"), 176), window);
    }
}

TEST_F(CPrograms, TheLoaderRefusesFilesTheEditorDidNotWrite) {
    ASSERT_FALSE(compilers_.front().exe.empty());
    const fs::path bankview = build(compilers_.front(), "bankview");
    const auto std_file = read_bytes(dir_ / "bank.std");
    const auto dat_file = read_bytes(dir_ / "bank.dat");
    // spoil damages one file of a good bank, and message is the whole of stderr expected. 40000 is
    // past the 32767 a signed 16-bit number reaches, and the last case appends one number to the
    // 10000 of a full map.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* message;
    } cases[] = {
        {"short .std", [&](const fs::path& d) { write_bytes(d / "b.std", {std_file.begin(), std_file.end() - 1}); },
         "bankview: is too short: b.std\n"},
        {"long .dat", [&](const fs::path& d) { auto b = dat_file; b.push_back(0); write_bytes(d / "b.dat", b); },
         "bankview: is not as long as the editor writes it: b.dat\n"},
        {"no .inf", [](const fs::path& d) { fs::remove(d / "b.inf"); }, "bankview: cannot open b.inf\n"},
        {"a word in the map", [](const fs::path& d) { write_text(d / "b.map", "-1\n-1\nseven\n"); },
         "bankview: does not hold 10000 numbers of 16 bits: b.map\n"},
        {"a cell past 16 bits", [](const fs::path& d) { write_text(d / "b.map", "-1\n40000\n"); },
         "bankview: does not hold 10000 numbers of 16 bits: b.map\n"},
        {"a number too many", [](const fs::path& d) { write_text(d / "b.map", map_text(fresh_map()) + "0\n"); },
         "bankview: holds more than 10000 numbers: b.map\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = testing_support::fresh_dir() / c.name;
        fs::create_directories(d);
        // A new good copy for each case, so the damaged file is the one reason to refuse.
        for (const char* ext : {".std", ".inf", ".dat", ".map"}) fs::copy_file(dir_ / (std::string("bank") + ext), d / (std::string("b") + ext));
        c.spoil(d);
        const ToolRun run = run_program(bankview, {"b", "object", "0", "0", "0", "out"}, d);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(fs::exists(d / "out"));
    }
}

TEST(PixsheetC, HeaderNamesItsArraysAfterItselfAndKeepsLinesShort) {
    // The prefix is the file name without its extension: '-' becomes '_', a leading digit gets
    // "h_" in front, and the case of letters is kept. Macros use the prefix in capitals, so 2d.h
    // gives h_2d_objects and H_2D_OBJECTS.
    const struct {
        const char* header;
        const char* prefix;
    } cases[] = {{"sprites.h", "sprites"}, {"my-tiles.h", "my_tiles"}, {"2d.h", "h_2d"}, {"Hero.H", "Hero"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "bank.std", std_bytes(sample_objects()));
        write_text(dir / "bank.map", map_text(fresh_map()));
        ASSERT_EQ(run_pixsheet(dir, {"c", "bank.std", c.header, "--map", "bank.map", "--transparent", "9"}).status, 0);
        const std::string text = testing_support::text_file(dir / c.header);
        std::string upper = c.prefix;
        // toupper needs a value that fits unsigned char, so a plain char that is negative must be
        // converted first.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        for (const std::string& name :
             {"static const unsigned char " + std::string(c.prefix) + "_objects[" + upper + "_OBJECTS][" + upper + "_SIDE * " +
                  upper + "_SIDE] = {",
              "static const short " + std::string(c.prefix) + "_map[" + upper + "_MAP_ROWS][" + upper + "_MAP_COLUMNS] = {",
              "#define " + upper + "_TRANSPARENT 9\n", "#ifndef " + upper + "_H\n"})
            EXPECT_NE(text.find(name), std::string::npos) << name;
        int objects = 0, longest = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            longest = std::max(longest, static_cast<int>(line.size()));
            objects += line.find("/* object ") != std::string::npos;
        }
        EXPECT_EQ(objects, 100) << "a comment for each object";
        EXPECT_LE(longest, 100) << "lines an old compiler takes";
    }
    const fs::path dir = testing_support::fresh_dir();
    write_bytes(dir / "bank.std", std_bytes(sample_objects()));
    // An output name ending in .c is refused with status 2 even though the bank itself is good.
    EXPECT_EQ(run_pixsheet(dir, {"c", "bank.std", "sprites.c"}).status, 2) << "a header, .h";
}

}  // namespace
}  // namespace pixsheet_test
