// What pixsheet writes goes only where it should: symlinks planted at its temporaries are never
// written through, nothing but a regular file is replaced (with --force or without), standard
// output that cannot be written stops the command before a file changes, and every TMX it
// writes with status 0 is well-formed XML that names the sheet beside it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "pictures.h"
#include "support/run.h"
#include "tool.h"

namespace pixsheet_test {
namespace {

namespace fs = std::filesystem;

using testing_support::names_in;

// A 160 x 160 true-colour sheet: importing it reports how many pixels changed colour.
void write_true_colour_sheet(const fs::path& path) {
    std::vector<std::uint16_t> samples;
    for (int i = 0; i < 160 * 160; ++i) samples.insert(samples.end(), {std::uint16_t(i % 251), 7, std::uint16_t(i % 13)});
    write_png(path, 160, 160, PNG_COLOR_TYPE_RGB, 8, samples);
}

TEST(PixsheetOutputs, SymlinksPlantedAtItsTemporariesAreNeverWrittenThrough) {
    const fs::path root = testing_support::fresh_dir();
    const fs::path reference = root / "reference", planted = root / "planted";
    for (const fs::path& dir : {reference, planted}) {
        fs::create_directories(dir);
        write_true_colour_sheet(dir / "in.png");
    }
    const std::vector<std::string> args = {"import", "in.png", "N", "--inf", "--map"};
    ASSERT_EQ(run_pixsheet(reference, args, {}).status, 0);
    write_text(root / "victim", "not to be written");
    // Just before pixsheet creates each of its first 20 files, a symlink to the victim appears
    // at that very name.
    const ToolRun run = run_pixsheet(planted, args,
                                 {std::string("LD_PRELOAD=") + PIXANE_FAULT_SHIM, "PIXANE_FAULT_NAME=N.", "PIXANE_FAULT_MODE=plant",
                                  "PIXANE_FAULT_AT=20", "PIXANE_FAULT_VICTIM=" + (root / "victim").string(),
                                  "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::text_file(root / "victim"), "not to be written");
    for (const char* name : {"N.std", "N.inf", "N.dat", "N.map"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted / name))) << name;
        EXPECT_TRUE(read_bytes(planted / name) == read_bytes(reference / name)) << name;
    }
    // The planted links stay (they are not pixsheet's); nothing of its own is left beside them.
    int links = 0;
    for (const std::string& name : names_in(planted)) {
        if (name.find(".pixane-") == std::string::npos) continue;
        EXPECT_TRUE(fs::is_symlink(planted / name)) << name << " left behind";
        ++links;
    }
    EXPECT_GE(links, 5) << "a link was planted at each of the five files it creates";
}

TEST(PixsheetOutputs, NothingButARegularFileIsReplacedWithForceOrWithout) {
    const struct {
        const char* what;
        void (*make)(const fs::path&);
        const char* message;
    } kinds[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "is not a regular file"},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "is not a regular file"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
    };
    for (const auto& kind : kinds)
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string("N.inf is ") + kind.what + (force ? ", with --force" : ""));
            const fs::path dir = testing_support::fresh_dir() / (std::string(kind.what + 2) + (force ? "-force" : ""));
            fs::create_directories(dir);
            write_true_colour_sheet(dir / "in.png");
            kind.make(dir / "N.inf");
            std::vector<std::string> args = {"import", "in.png", "N", "--inf"};
            if (force) args.push_back("--force");
            const ToolRun run = run_pixsheet(dir, args, {});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, std::string("pixsheet: N.inf: ") + kind.message + "\n");
            EXPECT_EQ(names_in(dir), (std::set<std::string>{"N.inf", "in.png"})) << "nothing written";
        }
}

// The same for the files of atlas, anim, c and map --tsx, with --force: a FIFO in the way.
TEST(PixsheetOutputs, TheirOtherOutputsAreNeverAnythingButRegularFiles) {
    const struct {
        std::vector<std::string> args;
        const char* fifo;
    } cases[] = {
        {{"atlas", "bank.std", "out.png", "--json", "out.json"}, "out.json"},
        {{"anim", "bank.std", "out.gif", "--objects", "0-3"}, "out.gif"},
        {{"c", "bank.std", "out.h"}, "out.h"},
        {{"map", "bank.map", "bank.std", "out.png", "--tmx", "out.tmx", "--tsx", "out.tsx"}, "out.tsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fifo);
        const fs::path dir = testing_support::fresh_dir();
        write_bytes(dir / "bank.std", std_bytes(sample_objects()));
        write_text(dir / "bank.map", map_text(fresh_map()));
        ASSERT_EQ(::mkfifo((dir / c.fifo).c_str(), 0644), 0);
        std::vector<std::string> args = c.args;
        args.push_back("--force");
        const ToolRun run = run_pixsheet(dir, args, {});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("pixsheet: ") + c.fifo + ": is not a regular file\n");
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"bank.map", "bank.std", c.fifo})) << "nothing written";
    }
}

TEST(PixsheetOutputs, StandardOutputThatCannotBeWrittenStopsTheCommandFirst) {
    const fs::path dir = testing_support::fresh_dir();
    write_true_colour_sheet(dir / "in.png");
    const ToolRun run = run_pixsheet(dir, {"import", "in.png", "N"}, {}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pixsheet: standard output: cannot write it (No space left on device)\n");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"in.png"});
}

// xmllint's verdict on a file, and the value of an XPath expression in it.
int xmllint(const fs::path& dir, const std::vector<std::string>& args, std::string& out) {
    const int status = testing_support::spawn_and_wait("/usr/bin/xmllint", args, dir, {}, dir / ".xml-out", dir / ".xml-err");
    out = testing_support::text_file(dir / ".xml-out");
    return status;
}

TEST(PixsheetOutputs, EveryTmxItWritesIsWellFormedAndNamesItsSheet) {
    ASSERT_TRUE(fs::exists("/usr/bin/xmllint")) << "xmllint (libxml2-utils) is one of the test's tools";
    const struct {
        const char* what;
        std::string bank;  // the .std, whose name becomes the tileset's
        std::string tmx;
        bool written;
    } cases[] = {
        {"a tab in the bank's name", "a\tb.std", "plain.tmx", true},
        {"a control byte in the bank's name", "a\x01z.std", "plain.tmx", true},
        {"invalid UTF-8 in the bank's name", "a\xFFz.std", "plain.tmx", true},
        {"markup in both names", "<&\">.std", "<&'>.tmx", true},
        {"a tab in the TMX's name", "bank.std", "t\tb.tmx", true},
        {"a line feed in the TMX's name", "bank.std", "t\nb.tmx", true},
        {"a control byte in the TMX's name", "bank.std", "t\x01.tmx", false},
        {"invalid UTF-8 in the TMX's name", "bank.std", "t\xC3(.tmx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testing_support::fresh_dir() / std::to_string(&c - cases);
        fs::create_directories(dir);
        write_text(dir / "lay.map", map_text(fresh_map()));
        write_bytes(dir / c.bank, std_bytes(sample_objects()));
        const ToolRun run = run_pixsheet(dir, {"map", "lay.map", c.bank, "lay.png", "--tmx", c.tmx}, {});
        if (!c.written) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(line_count(run.err), 1) << run.err;
            EXPECT_FALSE(fs::exists(dir / "lay.png")) << "nothing written";
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        std::string source;
        EXPECT_EQ(xmllint(dir, {"--noout", c.tmx}, source), 0) << "well-formed";
        ASSERT_EQ(xmllint(dir, {"--xpath", "string(/map/tileset/image/@source)", c.tmx}, source), 0);
        if (!source.empty() && source.back() == '\n') source.pop_back();  // xmllint ends what it prints
        EXPECT_TRUE(fs::is_regular_file(dir / source)) << "the sheet it names: " << source;
    }
}

}  // namespace
}  // namespace pixsheet_test
