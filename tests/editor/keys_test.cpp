// The key table's matching and the quit question.
#include <gtest/gtest.h>

#include "editor_screen.h"
#include "support/run.h"
#include "support/screen_text.h"

using namespace editor_testing;
using testing_support::graphics_text;
using testing_support::run_script;

namespace {
const std::vector<Cell> painted = {{0, 0}, {3, 4}, {9, 9}};

// The screen after a left stroke over the painted cells: each is colour 2 on the grid and in the
// working copy, and fg is 1.
Picture painted_screen() {
    Picture p = Picture::editor(true, 0, 0, 1);
    for (Cell c : painted) p.object(c.r, c.c, 2);
    return p;
}
}  // namespace

// Caps Lock is pressed a second time before tmq-+=_, so those letters go in as lower case. The
// dump must still equal the screen as painted.
TEST(EditorKeys, CapitalsUnlistedKeysAndTheMainKeyboardsPlusAndMinusDoNothing) {
    // With Shift and with Caps Lock; each of these letters acts when typed in lower case.
    const std::string s = editor.stroke("left", painted) + editor.rest() + typed("GVEFUAC") + "key CapsLock\n" +
                          typed("gvefuac") + "key CapsLock\n" + typed("tmq-+=_") + "dump d.bin\n";
    const auto run = run_script("pixane", editor.start() + s + editor.quit());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(differences(run.file("d.bin"), painted_screen()), "");
}

// YN goes in with Shift, yn under Caps Lock, then Enter and another Esc, and the question must
// still stand. Caps Lock is turned off before the n, which would otherwise arrive as a capital and
// not decline.
TEST(EditorKeys, QuitQuestionTakesOnlyLowerCaseYAndN) {
    const std::string s = editor.stroke("left", painted) + editor.rest() + editor.key("Esc") +
                          "type YN\nkey CapsLock\ntype yn\nkey Enter\nkey Esc\nwait 80\ndump waiting.bin\n" +
                          "key CapsLock\nkey n\nwait 80\ndump declined.bin\n" +
                          "key Esc\nwait 80\ndump again.bin\nkey y\n";
    // There is no editor.quit() here: the script's last y answers the second question and ends the
    // run.
    const auto run = run_script("pixane", editor.start() + s);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "Initialize 320 x 200 256 Colours\nGraphics Screen Closed Thank You\nThank You For Using PIXANE\n");

    Picture asking = painted_screen();
    asking.text(2, 25, "Are You Sure?(Y/N)");
    EXPECT_EQ(differences(run.file("waiting.bin"), asking), "");
    EXPECT_EQ(differences(run.file("declined.bin"), painted_screen()), "") << "the question covered by blanks";
    EXPECT_EQ(differences(run.file("again.bin"), asking), "");
}

// The cells are painted after the n, so they would be missing if the question were still waiting.
TEST(EditorKeys, EscThenNLeavesTheEditorWorking) {
    const std::string s = editor.key("Esc") + editor.key("n") + editor.stroke("left", painted) + editor.rest() +
                          "dump d.bin\n";
    const auto run = run_script("pixane", editor.start() + s + editor.quit());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(differences(run.file("d.bin"), painted_screen()), "");
    EXPECT_EQ(graphics_text(run.file("d.bin"), 30, 6, 4), "fg:1");
}
