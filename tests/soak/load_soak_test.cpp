// Loads while other processes save the same name: two editors save their own banks as Z again
// and again, and a third loads Z over and over, saving each bank it loaded under a name of its
// own. Every one of those must be the whole of one save, never a mix of two; the waits for the
// set's lock must stay within their bound (no load refused).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "full_bank.h"
#include "support/files.h"
#include "support/run.h"
#include "support/script.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using testing_support::Script;
using Set = std::vector<std::string>;  // .map, .std, .inf, .dat

Set set_of(const fs::path& dir, const std::string& name) {
    Set set;
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) set.push_back(testing_support::text_file(dir / (name + ext)));
    return set;
}

// Load i's bank is saved as L0000 + i.
std::string loaded_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "L%04d", i);
    return name;
}

pid_t start_editor(const fs::path& dir, const std::string& name, const std::string& script) {
    testing_support::write_file(dir / (name + ".script"), script);
    return testing_support::spawn(testing_support::build_dir() / "pixane", {}, dir,
                                  {"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + name + ".script"}, "/dev/null",
                                  dir / (name + ".err"));
}

int wait_for(pid_t pid) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

int count_of(const std::string& text, const std::string& line) {
    int n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
    return n;
}

TEST(LoadSoak, LoadsWhileTwoEditorsSaveTheSameNameFindOneWholeSaveEachTime) {
    // More by hand: PIXANE_LOAD_RUNS=N loads.
    int loads = 150;
    if (const char* runs = std::getenv("PIXANE_LOAD_RUNS")) loads = std::atoi(runs);
    ASSERT_GT(loads, 0);
    const fs::path dir = testing_support::fresh_dir();
    write_full_bank(dir, "A", 1);
    write_full_bank(dir, "B", 2);

    // What a load of each saver's Z saves again: the only two sets a load may leave.
    const auto ref = testing_support::run_script(
        "pixane", Script().key("Space", 100).load("A", 0, 100).save_as("RA", 0, 100).load("RA", 0, 100).save_as("LA", 0, 100)
                      .load("B", 0, 100).save_as("RB", 0, 100).load("RB", 0, 100).save_as("LB", 0, 100).key("Esc").key("y"),
        dir);
    ASSERT_EQ(ref.err, "");
    const Set of_a = set_of(dir, "LA"), of_b = set_of(dir, "LB");
    ASSERT_EQ(of_a, set_of(dir, "RA")) << "a load and a save give back what was saved";
    ASSERT_NE(of_a, of_b);
    for (int f = 0; f < 4; ++f) ASSERT_NE(of_a[f], of_b[f]) << "the savers' sets differ in every file, so a mix shows";
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) fs::copy_file(dir / (std::string("RA") + ext), dir / (std::string("Z") + ext));

    // The savers save far more often than the loader loads: they are still at it when it ends.
    const auto saver = [&](const char* bank) {
        Script s;
        s.key("Space", 100).load(bank, 0, 100);
        for (int i = 0; i < 20 * loads; ++i) s.save_as("Z", 0, 100);
        return s.key("Esc").key("y").text();
    };
    Script loader;
    loader.key("Space", 100);
    for (int i = 0; i < loads; ++i) loader.load("Z", 0, 100).save_as(loaded_name(i), 0, 100);
    loader.key("Esc").key("y");

    const pid_t a = start_editor(dir, "saver-a", saver("RA")), b = start_editor(dir, "saver-b", saver("RB"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const pid_t l = start_editor(dir, "loader", loader.text());
    ASSERT_GT(l, 0);
    EXPECT_EQ(wait_for(l), 0);
    int wstatus = 0;
    const bool saving_to_the_end = ::waitpid(a, &wstatus, WNOHANG) == 0 && ::waitpid(b, &wstatus, WNOHANG) == 0;
    ::kill(a, SIGKILL);
    ::kill(b, SIGKILL);
    wait_for(a);
    wait_for(b);
    EXPECT_TRUE(saving_to_the_end) << "both savers were at work through every load";

    int mixed = 0, found_a = 0, found_b = 0;
    for (int i = 0; i < loads; ++i) {
        const Set found = set_of(dir, loaded_name(i));
        if (found == of_a) ++found_a;
        else if (found == of_b) ++found_b;
        else ++mixed;
    }
    const std::string loader_err = testing_support::text_file(dir / "loader.err");
    const int refused = count_of(loader_err, "Cannot open Standard file.\n");
    const int saves = count_of(testing_support::text_file(dir / "saver-a.err") + testing_support::text_file(dir / "saver-b.err"),
                               "Cannot open Standard file.\n");
    std::printf("%d loads while two editors saved Z: %d of one saver's set, %d of the other's, %d mixed, %d refused; "
                "%d saves refused\n",
                loads, found_a, found_b, mixed, refused, saves);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(refused, 0) << loader_err;
    EXPECT_GT(found_a, 0);
    EXPECT_GT(found_b, 0);

    // The savers were killed mid-way; the next load completes what they left.
    const auto last = testing_support::run_script("pixane", Script().key("Space", 100).load("Z", 0, 100).save_as("Y", 0, 100).key("Esc").key("y"), dir);
    EXPECT_EQ(last.err, "");
    const Set end = set_of(dir, "Y");
    EXPECT_TRUE(end == of_a || end == of_b);
}

}  // namespace
}  // namespace soak
