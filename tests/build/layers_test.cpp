// Who may include whom: every #include of the tree against the layer table of common/README.md,
// and the checker itself on a small tree that breaks each rule once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layer_table.h"
#include "support/files.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fresh_dir;
using testing_support::source_dir;
using testing_support::text_file;
using testing_support::write_file;

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// The table comes from the README as it stands in the source tree, so a change there takes effect
// here without touching the test. A README that cannot be parsed stops the test before the table
// is used.
TEST(Layers, EveryIncludeOfTheTreeKeepsTheTableOfCommonReadme) {
    std::string error;
    const auto table = layers::read_table(text_file(source_dir() / "common/README.md"), error);
    ASSERT_TRUE(table) << error;
    const auto broken = layers::check_tree(source_dir(), *table);
    EXPECT_TRUE(broken.empty()) << joined(broken);
}

const std::string fixture_readme =
    "# common/\n"
    "\n"
    "| folder | what lives there | who may include it |\n"
    "|---|---|---|\n"
    "| `low.h` | the bottom | `mid/`, and the programs (`app/`) |\n"
    "| `mid/` | the middle | `top/` |\n"
    "| `top/` | the top | nothing |\n"
    "| `gone/` | a folder that is not there | `nowhere/` |\n"
    "| `../app/shown.h` | a program's header that others may include | `docs/` |\n";

TEST(Layers, EachRuleBrokenOnceIsReportedWithFileLineAndRule) {
    const fs::path root = fresh_dir();
    // Breaches stand beside includes that must pass. In common/top/t.cpp the second line is
    // allowed, blanks around its # and all, and only the third is reported, since the row of low.h
    // lets in mid/ and app/ but not top/. The folder common/fresh/ has no row, and docs/ exists
    // only through its tool.cpp. The files under tests/ and build/ would break rules if they were
    // read.
    const struct {
        const char* path;
        const char* text;
    } files[] = {
        {"common/README.md", fixture_readme.c_str()},
        {"common/low.h", ""},
        {"common/mid/m.h", "#include \"low.h\"\n"},
        {"common/mid/m.cpp", "#include \"mid/m.h\"\n#include \"m.h\"\n"},
        {"common/top/t.cpp", "#include <vector>\n  #  include \"mid/m.h\"\n#include \"low.h\"\n"},
        {"common/top/reach.cpp", "#include \"../../app/own.h\"\n"},
        {"common/top/angle.cpp", "#include <fresh/f.h>\n"},
        {"common/fresh/f.h", ""},
        {"common/fresh/f.cpp", "#include \"mid/m.h\"\n"},
        {"app/own.h", "#include \"low.h\"\n// #include \"mid/m.h\"\n"},
        {"app/main.cpp", "#include \"own.h\"\n#include \"mid/m.h\"\n"},
        {"app/sub/x.cpp", "#include \"../own.h\"\n#include \"../../other/o.h\"\n"},
        {"other/o.h", ""},
        {"app/shown.h", ""},
        {"app/uses.cpp", "#include \"shown.h\"\n"},
        {"docs/tool.cpp", "#include \"app/shown.h\"\n"},
        {"other/peek.cpp", "#include \"app/shown.h\"\n"},
        {"common/mid/peek.cpp", "#include \"../../app/shown.h\"\n"},
        {"tests/t.cpp", "#include \"mid/m.h\"\n#include \"../app/own.h\"\n"},
        {"build/CMakeCache.txt", ""},
        {"build/made.cpp", "#include \"mid/m.h\"\n"},
    };
    for (const auto& f : files) {
        fs::create_directories((root / f.path).parent_path());
        ASSERT_TRUE(write_file(root / f.path, f.text)) << f.path;
    }
    std::string error;
    const auto table = layers::read_table(fixture_readme, error);
    ASSERT_TRUE(table) << error;

    // These are the beginnings of the messages, so the ends of the longer ones can be reworded
    // freely. Their order does not matter, as each is looked for in the whole report.
    const std::vector<std::string> wanted = {
        "common/README.md:8: the layer table's row `gone/` is no file or folder of common/",
        "common/README.md:8: the row `gone/` lets `nowhere/` include it",
        "common/top/t.cpp:3: #include \"low.h\": only `mid/`, `app/` may include `low.h`",
        "app/main.cpp:2: #include \"mid/m.h\": only `top/` may include `mid/`",
        "common/top/reach.cpp:1: #include \"../../app/own.h\" reaches app/own.h: a file of common/ includes only common/",
        "app/sub/x.cpp:2: #include \"../../other/o.h\" reaches other/o.h: outside common/, a folder includes its own files",
        "common/top/angle.cpp:1: #include <fresh/f.h>: common/fresh/ has no row in the layer table of "
        "common/README.md; add one: | `fresh/` | what lives there | who may include it",
        // Once for the folder, however many files it holds.
        "common/fresh/ has no row in the layer table of common/README.md; add one: | `fresh/` |",
        "common/fresh/f.cpp:1: #include \"mid/m.h\": only `top/` may include `mid/` (its row in the layer table of "
        "common/README.md)",
        // A program's header with a row of its own: its folder and those its row names only.
        "other/peek.cpp:1: #include \"app/shown.h\": only `docs/` may include `../app/shown.h`",
        "common/mid/peek.cpp:1: #include \"../../app/shown.h\" reaches app/shown.h: a file of common/ includes only common/",
    };
    const auto broken = layers::check_tree(root, *table);
    for (const std::string& w : wanted) {
        // No wanted text is the beginning of another, so each one needs a message of its own.
        // Together with the equal counts below, that rules out any further report.
        const bool reported = std::any_of(broken.begin(), broken.end(), [&](const std::string& b) { return b.starts_with(w); });
        EXPECT_TRUE(reported) << "not reported: " << w << "\nreported:\n" << joined(broken);
    }
    // Nothing else: own files, allowed rows, system headers, comments, tests/ and build trees pass.
    EXPECT_EQ(broken.size(), wanted.size()) << joined(broken);
    // Reached only when no ASSERT has ended the test, so a fixture that could not be set up stays
    // on disk.
    fs::remove_all(root);
}

TEST(Layers, AReadmeWithoutAWellFormedTableIsRefused) {
    const struct {
        const char* readme;
        const char* reason;
    } cases[] = {
        {"# common/\n\nNo table here.\n", "no table headed"},
        {"| folder | what lives there | who may include it |\n|---|---|---|\n| pc/ | the PC | `host_kit/` |\n",
         "line 3 of the layer table"},
        {"| folder | what lives there | who may include it |\n|---|---|---|\n| `pc/` | the PC |\n",
         "line 3 of the layer table"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(layers::read_table(c.readme, error)) << c.readme;
        // Looks for a piece of the reason, so that a refusal on other grounds does not pass for
        // the expected one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
