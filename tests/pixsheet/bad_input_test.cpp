// Bad input (exit 1) and bad usage (exit 2): one line on standard error, nothing written.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/bank_files.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> good_sheet_bytes(const fs::path& dir) {
    std::vector<std::uint16_t> indices(160 * 160);
    // 7 and 256 have no common factor, so any 256 pixels in a row use every palette index once.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>((i * 7) % 256);
    // good.png stays in the directory beside the damaged copy. It does not upset the check for new
    // files, as the first listing is taken after make has run.
    write_png(dir / "good.png", 160, 160, PNG_COLOR_TYPE_PALETTE, 8, indices, vga_palette());
    return read_bytes(dir / "good.png");
}

// A valid PNG in which every pixel has index 1, so that the size is the one thing there is to
// refuse.
void sheet_of_size(const fs::path& path, int width, int height) {
    write_png(path, width, height, PNG_COLOR_TYPE_PALETTE, 8,
              std::vector<std::uint16_t>(static_cast<std::size_t>(width) * height, 1), vga_palette());
}

TEST(PixsheetBadInput, IsRefusedWithOneLineAndNothingWritten) {
    struct Case {
        const char* name;
        // Puts the input files into the case's new directory before the command runs there. It
        // does nothing where the point is a missing file.
        std::function<void(const fs::path&)> make;
        std::vector<std::string> args;
        const char* message;  // a part of the line
    };
    const Case cases[] = {
        {"not a PNG", [](const fs::path& d) { write_text(d / "in.png", "GIF89a, or so it says\n"); },
         {"import", "in.png", "out"}, "not a PNG"},
        {"empty file", [](const fs::path& d) { write_text(d / "in.png", ""); }, {"import", "in.png", "out"}, "not a PNG"},
        {"truncated PNG",
         [](const fs::path& d) {
             auto bytes = good_sheet_bytes(d);
             // Half the file still has the PNG signature and header, so the message must be that
             // it is truncated and not that it is no PNG.
             bytes.resize(bytes.size() / 2);
             write_bytes(d / "in.png", bytes);
         },
         {"import", "in.png", "out"}, "truncated"},
        {"PNG without its end",
         [](const fs::path& d) {
             auto bytes = good_sheet_bytes(d);
             // The last 12 bytes are the IEND chunk: a length, a type and a CRC of four bytes
             // each, with no data. All the pixels are still there, so a reader that stopped at the
             // last row would not notice the loss.
             bytes.resize(bytes.size() - 12);
             write_bytes(d / "in.png", bytes);
         },
         {"import", "in.png", "out"}, "truncated"},
        {"damaged image data",
         [](const fs::path& d) {
             auto bytes = good_sheet_bytes(d);
             // Counted from the end, 12 bytes are IEND and 4 are the CRC of IDAT, so this is the
             // fourth byte from the end of the image data. The length stays the same, which makes
             // the file damaged and not truncated.
             bytes[bytes.size() - 20] ^= 0xFF;  // inside IDAT: its CRC no longer fits
             write_bytes(d / "in.png", bytes);
         },
         {"import", "in.png", "out"}, "damaged"},
        {"palette of 257 colours",
         [](const fs::path& d) {
             // Put together chunk by chunk, as libpng refuses to write a palette of more than 256
             // entries. The 771 bytes are a whole number of colours, so the count is all that is
             // wrong with the chunk.
             write_bytes(d / "in.png", png_from_chunks({ihdr_chunk(16, 16, 8, PNG_COLOR_TYPE_PALETTE),
                                                        {"PLTE", std::vector<std::uint8_t>(257 * 3, 9)},
                                                        idat_chunk(16, 16, 1),
                                                        {"IEND", {}}}));
         },
         {"import", "in.png", "out"}, "257 colours"},
        {"170 wide", [](const fs::path& d) { sheet_of_size(d / "in.png", 170, 160); }, {"import", "in.png", "out"}, "170 x 160"},
        {"176 wide", [](const fs::path& d) { sheet_of_size(d / "in.png", 176, 16); }, {"import", "in.png", "out"}, "176 x 16"},
        {"8 high", [](const fs::path& d) { sheet_of_size(d / "in.png", 16, 8); }, {"import", "in.png", "out"}, "16 x 8"},
        {"a gridded export said to be at scale 2", [](const fs::path& d) { sheet_of_size(d / "in.png", 169, 169); },
         {"import", "in.png", "out", "--scale", "2"}, "169 x 169 pixels is no sheet at scale 2"},
        {"a sheet at scale 4 said to have a grid", [](const fs::path& d) { sheet_of_size(d / "in.png", 640, 640); },
         {"import", "in.png", "out", "--grid"}, "640 x 640 pixels is no sheet with a grid"},
        {"a size that fits several scales", [](const fs::path& d) { sheet_of_size(d / "in.png", 192, 192); },
         {"import", "in.png", "out"}, "192 x 192 pixels fits a sheet at scale 2, 3, 4, 6 or 12; --scale says which"},
        {"no such sheet", [](const fs::path&) {}, {"import", "missing.png", "out"}, "missing.png"},
        {"short .std", [](const fs::path& d) { write_bytes(d / "b.std", std::vector<std::uint8_t>(25599)); },
         {"export", "b.std", "out.png"}, "25599 bytes"},
        {"long .inf", [](const fs::path& d) { write_bytes(d / "b.inf", std::vector<std::uint8_t>(27201)); },
         {"export", "b.inf", "out.png"}, "27201 bytes"},
        {"no such bank", [](const fs::path&) {}, {"export", "nothing.std", "out.png"}, "nothing.std"},
        {"map ends early",
         [](const fs::path& d) {
             auto cells = fresh_map();
             write_text(d / "b.map", map_text(cells).substr(0, 3 * 100));  // 100 lines of "-1\n"
             // The bank is a good one here and in the other map cases, so only the map can be the
             // reason for the refusal.
             write_bytes(d / "b.std", std_bytes(sample_objects()));
         },
         {"map", "b.map", "b.std", "out.png"}, "after 100 cells"},
        {"map with a word",
         [](const fs::path& d) {
             // Cells are counted from 0 along rows of 100, so the third line is x 2, y 0, the
             // place the message must name.
             write_text(d / "b.map", "-1\n-1\nseven\n");
             write_bytes(d / "b.std", std_bytes(sample_objects()));
         },
         {"map", "b.map", "b.std", "out.png"}, "x 2, y 0"},
        {"map cell past 16 bits",
         [](const fs::path& d) {
             // Line 307, cell (7, 3), holds a number no 16-bit cell can.
             std::string text = map_text(fresh_map());
             // A signed 16-bit cell ends at 32767, so this is the first number too large. If it
             // were cut to 16 bits it would turn into -32768 without a word.
             testing_support::set_map_line(text, 7, 3, "32768");
             write_text(d / "b.map", text);
             write_bytes(d / "b.std", std_bytes(sample_objects()));
         },
         {"gif", "b.map", "b.std", "out.gif"}, "x 7, y 3 holds 32768"},
        {"map cell far past 16 bits",
         [](const fs::path& d) {
             // Twenty nines do not fit 64 bits either, so the number overflows while it is being
             // read. The message must still quote it as it stands in the file.
             write_text(d / "b.map", "-1\n-99999999999999999999\n");
             write_bytes(d / "b.std", std_bytes(sample_objects()));
         },
         {"map", "b.map", "b.std", "out.png"}, "x 1, y 0 holds -99999999999999999999"},
        {"map with more than 10000 cells",
         [](const fs::path& d) {
             // fresh_map fills all 100 x 100 cells, and the added line is cell 10001. The value 5
             // is fine in itself; there is no place for it.
             write_text(d / "b.map", map_text(fresh_map()) + "5\n");
             write_bytes(d / "b.std", std_bytes(sample_objects()));
         },
         {"map", "b.map", "b.std", "out.png"}, "more than"},
        // Inputs that are no regular file are refused at once (a FIFO is not waited for), and a
        // huge one is not read whole: what a format can hold is all that is read of it.
        {"a FIFO as the sheet", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "in.png").c_str(), 0644), 0); },
         {"import", "in.png", "out"}, "in.png: is not a regular file"},
        {"a directory as the bank", [](const fs::path& d) { fs::create_directory(d / "b.std"); },
         {"export", "b.std", "out.png"}, "b.std: is a directory"},
        {"a device as the bank", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "b.inf"); },
         {"export", "b.inf", "out.png"}, "b.inf: is not a regular file"},
        {"a FIFO as the map",
         [](const fs::path& d) {
             // Opening a FIFO for reading waits until something opens it for writing, and nothing
             // here does, so a tool that simply opened it would hang the test. A failing ASSERT_EQ
             // leaves this lambda only; the test body goes on.
             ASSERT_EQ(::mkfifo((d / "b.map").c_str(), 0644), 0);
             write_bytes(d / "b.std", std_bytes(sample_objects()));
         },
         {"map", "b.map", "b.std", "out.png"}, "b.map: is not a regular file"},
        {"a .inf of 3 GiB",
         [](const fs::path& d) {
             write_bytes(d / "b.inf", std::vector<std::uint8_t>(27200));
             // truncate lengthens the file without any data being written, so where the file
             // system keeps sparse files it takes next to no room. 3LL << 30 is 3 * 1073741824 =
             // 3221225472, the size in the message; the LL is needed because that number does not
             // fit an int.
             ASSERT_EQ(::truncate((d / "b.inf").c_str(), 3LL << 30), 0);
         },
         {"export", "b.inf", "out.png"}, "3221225472 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = testing_support::fresh_dir();
        c.make(dir);
        // Listed after make and before the run, so the inputs count as already there and anything
        // the command adds makes the two lists differ.
        std::vector<fs::path> before;
        for (const auto& e : fs::directory_iterator(dir)) before.push_back(e.path().filename());
        const ToolRun run = run_pixsheet(dir, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        // rfind with position 0 can match only at the very start, so this asks that the line begin
        // with the tool's name; anything else gives npos.
        EXPECT_EQ(run.err.rfind("pixsheet: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        std::vector<fs::path> after;
        for (const auto& e : fs::directory_iterator(dir)) after.push_back(e.path().filename());
        // directory_iterator promises no order, and two walks may differ, so both lists are sorted
        // before they are compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "a refused command writes nothing";
    }
}

TEST(PixsheetBadUsage, IsRefusedWithStatusTwo) {
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate"},
        {"export", "b.std"},
        {"export", "b.std", "a.png", "c.png"},
        {"export", "b.std", "a.png", "--shiny"},
        {"export", "b.std", "a.png", "--scale", "0"},
        {"export", "b.std", "a.png", "--scale", "17"},
        {"export", "b.std", "a.png", "--scale=2x"},
        {"export", "b.std", "a.png", "--scale"},
        {"export", "b.std", "a.png", "--grid=yes"},
        {"export", "b.std", "a.png", "--used"},
        {"export", "b.txt", "a.png"},
        {"import", "a.png"},
        {"import", "a.png", "b", "--tmx", "x.tmx"},
        {"import-map", "a.tmx"},
        {"import-map", "a.png", "b"},
        {"import-map", "a.tmx", "b", "--inf"},
        {"import-map", "a.tmx", ""},
        {"map", "b.map", "b.std"},
        {"map", "b.map", "b.std", "a.png", "--tmx"},
        {"map", "b.map", "b.txt", "a.png"},
        {"map", "b.map", "b.std", "a-sheet.png", "--tmx", "a.tmx"},
        {"gif", "b.map", "b.std", "a.gif", "--scale", "2"},
        {"gif", "b.map", "b.std", "a.gif", "--transparent"},
        {"map", "b.map", "b.std", "a.png", "--tsx", "a.tsx"},
        {"import", "a.png", "b", "--scale", "17"},
        {"import", "a.png", "b", "--transparent"},
        {"c", "b.std", "a.h", "--map"},
        {"c", "b.std", "a.h", "--scale", "2"},
        {"atlas", "b.std", "a.png", "--used"},
        {"atlas", "b.std", "a.png", "--grid"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const fs::path dir = testing_support::fresh_dir();
        // Both b.std and b.map are good files, so they cannot be what is refused. Inputs such as
        // a.png and a.tmx do not exist, and status 2 instead of 1 shows that the usage is checked
        // before they are looked for.
        write_bytes(dir / "b.std", std_bytes(sample_objects()));
        write_text(dir / "b.map", map_text(fresh_map()));
        const ToolRun run = run_pixsheet(dir, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(line_count(run.err), 1) << run.err;
        // The complaint goes to standard error alone; standard output stays empty even when no
        // command is given.
        EXPECT_EQ(run.out, "");
    }
}

TEST(PixsheetUsage, HelpNamesTheCommandsAndTheColourDistance) {
    const fs::path dir = testing_support::fresh_dir();
    // Three ways to ask for help: the option alone, the option after a command, and help as a
    // command. The first list spells out its type because the element type of the whole is taken
    // from it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"import", "--help"}, {"help"}}) {
        const ToolRun run = run_pixsheet(dir, args);
        // Help that was asked for is a success: status 0, the text on standard output and nothing
        // on standard error.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // The command c is looked for together with the tool's name and a space, since a lone
        // letter c would be found in almost any text.
        for (const char* word : {"export", "import", "import-map", "map", "gif", "atlas", "anim", "pixsheet c ", "--tsx",
                                 "--transparent [INDEX]", "speed 2", "--force", "--version", "OKLab"})
            EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace pixsheet_test
