// The editor saving a bank again and again, killed at a random instant (SIGKILL, SIGTERM,
// SIGINT): the next load of the name finds the four files of one save, never a mix of two.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/run.h"

extern char** environ;

namespace soak {
namespace {

namespace fs = std::filesystem;
using Set = std::vector<std::string>;  // .map, .std, .inf, .dat

constexpr int saves = 9;  // objects 0..8: keypad + stores each as it moves on

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Set set_of(const fs::path& dir, const std::string& name) {
    Set set;
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) set.push_back(slurp(dir / (name + ext)));
    return set;
}

// Each round paints a cell of its own on the current object, stores it and moves on (keypad +),
// and saves: every save differs from the one before it. `name(i)` is the name of save i; the
// names all have one letter, so that every save comes at the same virtual time.
template <typename Name>
std::string session(Name name) {
    std::string s = "key Space\nwait 100\n";
    for (int i = 0; i < saves; ++i) {
        const int x = 5 * (i + 10) + 2, y = 5 * (1 + 13) + 2;
        s += "mouse " + std::to_string(x) + " " + std::to_string(y) + "\npress left\nwait 50\nrelease left\nwait 50\n";
        s += "key KP+\nwait 100\nkey s\ntype " + name(i) + "\nkey Enter\nwait 100\n";
    }
    return s + "key Esc\nkey y\n";
}

pid_t start_editor(const fs::path& dir, const fs::path& script) {
    std::vector<std::string> env = {"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + script.string()};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("PIXANE_", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string exe = (testing_support::build_dir() / "pixane").string();
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "killed.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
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
    const std::string load_script = "key Space\nwait 100\nkey l\ntype Z\nkey Enter\nwait 300\nkey Esc\nkey y\n";
    const auto span_us = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
    int mid_save = 0, killed = 0;
    std::set<int> saves_found;
    for (int run = 0; run < sig.runs; ++run) {
        const fs::path dir = root / std::to_string(run);
        fs::create_directories(dir);
        const char* exts[] = {".map", ".std", ".inf", ".dat"};
        for (int f = 0; f < 4; ++f) std::ofstream(dir / (std::string("Z") + exts[f]), std::ios::binary) << earlier[f];
        std::ofstream(dir / "session.txt", std::ios::binary) << kill_script;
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
