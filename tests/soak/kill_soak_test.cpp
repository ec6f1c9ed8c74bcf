// The editor saving a bank again and again, killed at a random instant (SIGKILL, SIGTERM,
// SIGINT): the next load of the name finds the four files of one save, never a mix of two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/run.h"
#include "support/script.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using testing_support::Script;
using testing_support::write_file;
using Set = std::vector<std::string>;  // .map, .std, .inf, .dat

constexpr int saves = 9;  // objects 0..8: keypad + stores each as it moves on

Set set_of(const fs::path& dir, const std::string& name) {
    Set set;
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) set.push_back(testing_support::text_file(dir / (name + ext)));
    return set;
}

// Each round paints a cell of its own on the current object, stores it and moves on (keypad +),
// and saves: every save differs from the one before it. `name(i)` is the name of save i; the
// names all have one letter, so that every save comes at the same virtual time.
template <typename Name>
std::string session(Name name) {
    Script s;
    s.key("Space", 100);
    for (int i = 0; i < saves; ++i) {
        const int x = 5 * (i + 10) + 2, y = 5 * (1 + 13) + 2;
        s.mouse(x, y).click("left", 50, 50).key("KP+", 100).save_as(name(i), 0, 100);
    }
    return s.key("Esc").key("y");
}

pid_t start_editor(const fs::path& dir, const fs::path& script) {
    return testing_support::spawn(testing_support::build_dir() / "pixane", {}, dir,
                                  {"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + script.string()}, "/dev/null",
                                  dir / "killed.err");
}

struct Signal {
    int number;
    const char* name;
    int runs;
    unsigned seed;
};

void PrintTo(const Signal& sig, std::ostream* out) { *out << sig.name << ", " << sig.runs << " runs"; }

class KillSoak : public ::testing::TestWithParam<Signal> {};

TEST_P(KillSoak, TheNextLoadFindsOneWholeSave) {
    Signal sig = GetParam();
    // More by hand: PIXANE_KILL_RUNS=N runs N of each.
    if (const char* runs = std::getenv("PIXANE_KILL_RUNS")) sig.runs = std::atoi(runs);
    const fs::path root = testing_support::fresh_dir();

    // The saves the session makes, under names of their own, and how long it runs.
    const fs::path reference = root / "reference";
    fs::create_directories(reference);
    const auto before = std::chrono::steady_clock::now();
    const auto ref = testing_support::run_script("pixane", session([](int i) { return std::string(1, char('A' + i)); }), reference);
    const auto duration = std::chrono::steady_clock::now() - before;
    ASSERT_EQ(ref.status, 0) << ref.err;
    // The set that was there first: noise in every file.
    std::mt19937 random(sig.seed);
    Set earlier;
    for (std::size_t size : {25000, 25600, 27200, 660}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        earlier.push_back(bytes);
    }
    std::vector<Set> known = {earlier};
    for (int i = 0; i < saves; ++i) known.push_back(set_of(reference, std::string(1, char('A' + i))));
    ASSERT_EQ(std::set<Set>(known.begin(), known.end()).size(), known.size()) << "every save differs";

    const std::string kill_script = session([](int) { return std::string("Z"); });
    const std::string load_script = Script().key("Space", 100).load("Z", 0, 300).key("Esc").key("y");
    const auto span_us = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
    int mid_save = 0, killed = 0;
    std::set<int> saves_found;
    for (int run = 0; run < sig.runs; ++run) {
        const fs::path dir = root / std::to_string(run);
        fs::create_directories(dir);
        const char* exts[] = {".map", ".std", ".inf", ".dat"};
        for (int f = 0; f < 4; ++f) ASSERT_TRUE(write_file(dir / (std::string("Z") + exts[f]), earlier[f]));
        ASSERT_TRUE(write_file(dir / "session.txt", kill_script));
        const pid_t pid = start_editor(dir, dir / "session.txt");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (span_us + 1)));
        kill(pid, sig.number);
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        if (WIFSIGNALED(wstatus)) ++killed;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".pixane-") != std::string::npos) {
                ++mid_save;
                break;
            }

        const auto loaded = testing_support::run_script("pixane", load_script, dir);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        const Set found = set_of(dir, "Z");
        const auto at = std::find(known.begin(), known.end(), found);
        ASSERT_NE(at, known.end()) << "run " << run << ": the files of Z are no one save after a kill with " << sig.name;
        saves_found.insert(static_cast<int>(at - known.begin()));
    }
    std::printf("%s: %d runs, %d ended by the signal, %d stopped inside a save; the load found %zu different saves\n",
                sig.name, sig.runs, killed, mid_save, saves_found.size());
    EXPECT_GT(saves_found.size(), 2u) << "the kills came at different points of the session";
}

INSTANTIATE_TEST_SUITE_P(Signals, KillSoak,
                         ::testing::Values(Signal{SIGKILL, "SIGKILL", 100, 1}, Signal{SIGKILL, "SIGKILL", 100, 2},
                                           Signal{SIGTERM, "SIGTERM", 50, 3}, Signal{SIGINT, "SIGINT", 50, 4}),
                         [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.param.seed); });

}  // namespace
}  // namespace soak
