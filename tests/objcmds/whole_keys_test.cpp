// A function or cursor key answers one question of the editor as one key, out of range: its
// second code must not answer the next question in its place.
#include <gtest/gtest.h>

#include "session.h"
#include "support/screen_text.h"

namespace objcmds_test {
namespace {

struct WholeKeyCase {
    std::vector<std::string> keys;  // the command and its answers, the last a function or cursor key
    const char* message;            // what the prompt row shows after it
};

// After each case, f x must mirror the current object: had a second code been left waiting, the
// flip's question would have taken it instead of the x (or the e a wrong speed discards would
// have erased the object first).
TEST(WholeKeys, FunctionAndCursorKeysAnswerOneQuestion) {
    const WholeKeyCase cases[] = {
        {{"c", "F1"}, "Source :Object out of Row Range"},
        {{"c", "1", "Up"}, "Object destination out of Range"},
        {{"F2", "F1"}, "Source Object  :Object out of Row Range"},
        {{"F2", "0", "Left"}, "Source Row out of Row Range"},
        {{"F2", "0", "0", "F10"}, "Object destination out of Range"},
        {{"F2", "0", "0", "1", "PgDn"}, "Object destination out of Range"},
        {{"f", "F1"}, "Flip (x or y)`:"},
        {{"a", "F1"}, "Start :      Object out of Row Range"},
        {{"a", "0", "Down"}, "Object destination out of Range"},
        {{"a", "0", "0", "F2", "e"}, "Wrong Speed"},
        {{"a", "0", "0", "1", "F3"}, ""},  // the key that stops the preview
        {{"v", "F1"}, ""},
    };
    Bank bank = Bank::fresh();
    bank.at(0, 0).pixels = pattern(0);
    bank.at(0, 0).flag = 1;
    bank.at(0, 1).pixels = pattern(1);
    bank.rows[0].objcount = 1;
    RunDirs dirs;
    for (const WholeKeyCase& c : cases) {
        std::string trace;
        for (const std::string& k : c.keys) trace += k + ' ';
        SCOPED_TRACE(trace);
        const auto dir = dirs.next();
        Session s = loading(dir, bank);
        for (const std::string& k : c.keys) s.key(k);
        s.dump("answered.bin").key("f").key("x").dump("flipped.bin").save_as("A");
        const auto run = s.run(dir);
        EXPECT_NE(prompt_row(dumped(run, "answered.bin")).find(c.message), std::string::npos);
        const Pixels want = mirrored_left_right(pattern(0));
        EXPECT_EQ(working_copy(dumped(run, "flipped.bin")), want);
        const Bank got = read_bank(run, "A");
        EXPECT_EQ(got.at(0, 0).pixels, want);
        EXPECT_EQ(got.at(0, 1).pixels, pattern(1)) << "nothing was copied";
    }
}

// The start banner's "any key" is one key too: the first question afterwards waits for its own.
TEST(WholeKeys, BannerTakesAFunctionKeyWhole) {
    const auto run = testing_support::run_script(
        "pixane", "key F1\nwait 60\nkey c\nwait 40\ndump asked.bin\nkey Esc\nwait 40\nkey y\nwait 40\nkey Esc\nwait 40\nkey y\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const auto asked = run.file("asked.bin");
    ASSERT_EQ(asked.size(), 64000u);
    EXPECT_EQ(prompt_row(asked), std::string("Source :") + std::string(32, ' '));
}

}  // namespace
}  // namespace objcmds_test
