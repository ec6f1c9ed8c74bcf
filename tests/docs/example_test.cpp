// The C reader of docs/file-formats.md, on a .std file that the editor saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command.h"
#include "support/run.h"
#include "support/editor_steps.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_script;

// One painted cell of object 13 (row 1, position 3): the four corners and two neighbours, so
// that a reader that mixes up rows and columns, or blocks, shows it.
struct Dab {
    int colour;  // 2..252: the left button picks them from the strip
    int row;
    int col;
};
constexpr Dab dabs[] = {
    {40, 0, 0}, {40, 2, 3}, {9, 2, 4}, {200, 0, 15}, {9, 15, 15}, {252, 15, 0},
};
constexpr int object = 13;

std::string editor_script() {
    const testing_support::EditorSteps editor;
    testing_support::Script s = editor.start() + editor.next_row() + editor.keys("KP+", object % 10);
    for (const Dab& d : dabs) s.then(editor.pick_colour(d.colour) + editor.paint_cell(d.row, d.col));
    // Leaving the object and coming back stores it; then save as demo and quit.
    return s + editor.next_object() + editor.previous_object() + editor.save_as("demo") + editor.quit();
}

std::string expected_text() {
    int pixels[16][16] = {};
    for (const Dab& d : dabs) pixels[d.row][d.col] = d.colour;
    std::string text = "object 13: row 1, position 3\n";
    char cell[8];
    for (const auto& row : pixels) {
        for (int colour : row) {
            if (colour == 0) {
                text += "   .";
            } else {
                std::snprintf(cell, sizeof cell, "%4d", colour);
                text += cell;
            }
        }
        text += '\n';
    }
    return text;
}

docs_test::Output stdobj(const fs::path& dir, const std::string& args) {
    return docs_test::run("cd " + docs_test::quoted(dir) + " && " + docs_test::quoted(DOCS_STDOBJ) + " " + args + " 2>&1");
}

class StdobjTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto run = run_script("pixane", editor_script());
        ASSERT_EQ(run.status, 0) << run.err;
        dir_ = run.dir;
        ASSERT_EQ(fs::file_size(dir_ / "demo.std"), 25600u);
    }
    static fs::path dir_;
};
fs::path StdobjTest::dir_;

TEST_F(StdobjTest, PrintsTheObjectTheEditorSaved) {
    const auto out = stdobj(dir_, "demo.std 13");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.text, expected_text());
}

TEST_F(StdobjTest, NeedsOnlyTheBlockItPrints) {
    // A file that ends one byte short of object 13 still holds object 12, but not 13.
    const std::string bytes = testing_support::text_file(dir_ / "demo.std").substr(0, 256 * (object + 1) - 1);
    ASSERT_TRUE(testing_support::write_file(dir_ / "short.std", bytes));
    EXPECT_EQ(stdobj(dir_, "short.std 12").status, 0);
    const auto out = stdobj(dir_, "short.std 13");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.text, "stdobj: short.std holds no object 13\n");
}

TEST_F(StdobjTest, RefusesBadArguments) {
    const struct {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"", 2, "usage: stdobj FILE.std OBJECT\n"},
        {"demo.std 100", 2, "stdobj: OBJECT is a number from 0 to 99\n"},
        {"demo.std -1", 2, "stdobj: OBJECT is a number from 0 to 99\n"},
        {"demo.std 1x", 2, "stdobj: OBJECT is a number from 0 to 99\n"},
        {"missing.std 0", 1, "stdobj: cannot open missing.std\n"},
    };
    for (const auto& c : cases) {
        const auto out = stdobj(dir_, c.args);
        EXPECT_EQ(out.status, c.status) << c.args;
        EXPECT_EQ(out.text, c.message) << c.args;
    }
}

// The C blocks of the guide, in order, are the examples as they are.
TEST(FileFormats, ShowsTheExamplesAsTheyAre) {
    const std::string doc = testing_support::text_file(testing_support::source_dir() / "docs/file-formats.md");
    std::size_t at = 0;
    for (const char* example : {"stdobj.c", "bankview.c", "sprite.c"}) {
        SCOPED_TRACE(example);
        const std::string code = testing_support::text_file(testing_support::source_dir() / "docs/examples" / example);
        const auto start = doc.find("```c\n", at);
        ASSERT_NE(start, std::string::npos);
        const auto end = doc.find("```\n", start + 5);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(doc.substr(start + 5, end - start - 5), code);
        at = end;
    }
    EXPECT_EQ(doc.find("```c\n", at), std::string::npos) << "a C block that is no example";
}

}  // namespace
