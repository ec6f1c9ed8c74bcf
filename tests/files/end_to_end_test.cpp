// From the mouse to the player: draw the three tiles in the editor, save them as mirx1, and
// find them in anim's picture.
#include "files_fixture.h"

namespace files_testing {
namespace {

using EndToEnd = EditorFiles;

TEST_F(EndToEnd, TilesDrawnInTheEditorShowInAnim) {
    const Script to_object_28 = editor.next_row() + editor.next_row() + editor.keys("KP+", 8);
    const Script script = editor.pick_colour(40) + editor.paint_cell(0, 0) + editor.paint_cell(15, 15) + to_object_28 +
                          editor.pick_colour(100) + editor.paint_cell(5, 9) + editor.next_object() + editor.save_as("mirx1");
    const auto edited = run(script);
    ASSERT_EQ(edited.status, 0) << edited.err;

    const auto played = testing_support::run_script("anim", "frames 3\ndump anim.bin\nkey Space\n", dir);
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, "");
    const Bytes picture = file("anim.bin");
    ASSERT_EQ(picture.size(), 64000u);

    // The objects as drawn: all colour 0 but for the painted cells.
    Bytes object_0(256, 0), object_28(256, 0);
    object_0[0] = object_0[16 * 15 + 15] = 40;
    object_28[16 * 5 + 9] = 100;
    const Bytes black(256, 0);
    struct Tile {
        int row, column;
        const Bytes& object;
    };
    const Tile tiles[] = {
        {0, 0, black},       // code 0
        {0, 4, object_0},    // code 2
        {4, 19, object_0},   // code 2
        {0, 13, object_28},  // code 3
        {10, 10, object_28}, // code 3
    };
    for (const Tile& t : tiles) {
        SCOPED_TRACE(std::to_string(t.row) + "," + std::to_string(t.column));
        Bytes shown;
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 16; ++k) shown.push_back(testing_support::pixel(picture, 16 * t.column + k, 16 * t.row + i));
        EXPECT_EQ(shown, t.object);
    }
}

}  // namespace
}  // namespace files_testing
