// Every system call of a save, failed in turn and killed at in turn (an LD_PRELOAD shim,
// fault_shim.c): the next load of the name finds the four files wholly as they were or wholly
// as the save made them, never a mix; a failure is reported exactly when the old set stays;
// the next save of the name leaves nothing of the stopped one behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run.h"
#include "support/script.h"

namespace savefaults {
namespace {

namespace fs = std::filesystem;
using testing_support::Script;
using testing_support::write_file;
using Files = std::map<std::string, std::string>;

const char* const extensions[] = {".map", ".std", ".inf", ".dat"};

// The earlier save of Z: four files of the usual sizes, bytes no new save repeats.
Files earlier_save(const std::string& base = "Z") {
    std::mt19937 random(99);
    Files files;
    const std::size_t sizes[] = {25000, 25600, 27200, 660};
    for (int i = 0; i < 4; ++i) {
        std::string bytes(sizes[i], '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        files[base + extensions[i]] = bytes;
    }
    return files;
}

Files set_in(const fs::path& dir, const std::string& base = "Z") {
    Files files;
    for (const char* ext : extensions)
        if (fs::exists(dir / (base + ext))) files[base + ext] = testing_support::text_file(dir / (base + ext));
    return files;
}

// Everything in the directory but the runs' own files.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("run-", 0) != 0 && !set_in(dir).contains(name)) names.push_back(name);
    }
    return names;
}

struct Result {
    int status;
    std::string err;
};

// A program of the build in `dir`, with the shim watching the files of Z when `fault_env` says
// what it is to do.
Result run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
                   std::vector<std::string> env, const std::vector<std::string>& fault_env) {
    static int serial = 0;
    const std::string tag = "run-" + std::to_string(++serial);
    if (!fault_env.empty()) {
        env.insert(env.end(), fault_env.begin(), fault_env.end());
        env.push_back(std::string("LD_PRELOAD=") + PIXANE_FAULT_SHIM);
        env.push_back("PIXANE_FAULT_NAME=Z.");
        // The shim comes before the sanitizer's runtime in the list of libraries.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
    }
    const int status = testing_support::spawn_and_wait(testing_support::build_dir() / program, args, dir, env,
                                                       dir / (tag + ".out"), dir / (tag + ".err"));
    return {status, testing_support::text_file(dir / (tag + ".err"))};
}

// The editor on `script`.
Result run_editor(const fs::path& dir, const std::string& script, const std::vector<std::string>& fault_env) {
    static int serial = 0;
    const fs::path path = dir / ("run-script-" + std::to_string(++serial));
    write_file(path, script);
    return run_program("pixane", {}, dir, {"PIXANE_HOST=headless", "PIXANE_SCRIPT=" + path.string()}, fault_env);
}

// Paints object 0 and stores it, so that the save changes every file; saves as Z; quits.
const std::string save_script = Script()
                                      .key("Space", 100)
                                      .mouse(60, 70)
                                      .press()
                                      .wait(50)
                                      .mouse(90, 100)
                                      .wait(50)
                                      .release()
                                      .wait(50)
                                      .key("KP+", 100)
                                      .key("KP-", 100)
                                      .save_as("Z", 0, 300)
                                      .key("Esc")
                                      .key("y");
const std::string load_script = Script().key("Space", 100).load("Z", 0, 300).key("Esc").key("y");

fs::path dir_with_earlier_save(const std::string& name, const std::string& base = "Z") {
    const fs::path dir = testing_support::fresh_dir() / name;
    fs::create_directories(dir);
    for (const auto& [file, bytes] : earlier_save(base)) EXPECT_TRUE(write_file(dir / file, bytes));
    return dir;
}

TEST(CommitFaults, EveryCallOfASaveFailedOrKilledLeavesTheOldSetOrTheNewOne) {
    // The save without a fault: the new set, and the calls it makes.
    const fs::path reference = dir_with_earlier_save("reference");
    const Result clean = run_editor(reference, save_script, {"PIXANE_FAULT_MODE=count", "PIXANE_FAULT_LOG=" + (reference / "run-calls").string()});
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_EQ(clean.err, "");
    const Files new_set = set_in(reference);
    const Files old_set = earlier_save();
    ASSERT_EQ(new_set.size(), 4u);
    std::vector<std::string> calls;
    std::istringstream log(testing_support::text_file(reference / "run-calls"));
    for (std::string line; std::getline(log, line);) calls.push_back(line);
    ASSERT_GT(calls.size(), 30u) << "the shim sees the save's calls";

    int old_seen = 0, new_seen = 0;
    for (const char* mode : {"fail", "kill"}) {
        for (std::size_t n = 1; n <= calls.size(); ++n) {
            SCOPED_TRACE(std::string(mode) + " at call " + calls[n - 1]);
            const fs::path dir = dir_with_earlier_save(std::string(mode) + "-" + std::to_string(n));
            const Result faulted = run_editor(dir, save_script, {std::string("PIXANE_FAULT_MODE=") + mode, "PIXANE_FAULT_AT=" + std::to_string(n)});
            const Result loaded = run_editor(dir, load_script, {});
            ASSERT_EQ(loaded.status, 0) << loaded.err;
            const Files found = set_in(dir);
            const bool is_old = found == old_set;
            const bool is_new = found == new_set;
            ASSERT_TRUE(is_old || is_new) << "a mix of two saves after the load";
            (is_old ? old_seen : new_seen)++;
            if (std::string(mode) == "fail") {
                EXPECT_EQ(faulted.status, 0);
                // Said when the old set stays, and only then.
                EXPECT_TRUE(is_old ? faulted.err == "Cannot open Standard file.\n" || faulted.err == "Cannot open output file.\n"
                                   : faulted.err.empty())
                    << faulted.err;
            } else {
                EXPECT_EQ(faulted.status, 128 + 9);
            }
            EXPECT_TRUE(loaded.err.empty()) << loaded.err;
            // The next save of Z leaves nothing but its four files.
            run_editor(dir, save_script, {});
            EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
            EXPECT_EQ(set_in(dir), new_set);
        }
    }
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
    std::printf("%zu calls, each failed and killed at: %d loads found the old set, %d the new one\n", calls.size(), old_seen, new_seen);
}

TEST(CommitFaults, PixsheetImportWritesItsSetUnderTheSameRule) {
    if (!PIXANE_WITH_PIXSHEET) GTEST_SKIP() << "this build has no pixsheet";
    // A sheet to import: the editor's earlier Z.std, exported.
    const fs::path sheet_dir = dir_with_earlier_save("sheet");
    ASSERT_EQ(run_program("pixsheet", {"export", "Z.std", "in.png"}, sheet_dir, {}, {}).status, 0);
    const std::string sheet = testing_support::text_file(sheet_dir / "in.png");  // each directory below replaces the one before
    // A plain name, and one whose commit record must escape a blank, a tab and a per cent sign.
    for (const std::string base : {"Z", "Z. 5%\tX"}) {
        SCOPED_TRACE("the set " + base);
        const auto with_sheet = [&](const std::string& name) {
            const fs::path dir = dir_with_earlier_save(name, base);
            EXPECT_TRUE(write_file(dir / "run-in.png", sheet));
            return dir;
        };
        const std::vector<std::string> import = {"import", "run-in.png", base, "--inf", "--map", "--force"};
        const fs::path reference = with_sheet("reference");
        const Result clean = run_program("pixsheet", import, reference, {},
                                         {"PIXANE_FAULT_MODE=count", "PIXANE_FAULT_LOG=" + (reference / "run-calls").string()});
        ASSERT_EQ(clean.status, 0) << clean.err;
        const Files new_set = set_in(reference, base), old_set = earlier_save(base);
        std::istringstream log(testing_support::text_file(reference / "run-calls"));
        std::size_t calls = 0;
        for (std::string line; std::getline(log, line);) ++calls;
        ASSERT_GT(calls, 30u);
        int old_seen = 0, new_seen = 0;
        for (const char* mode : {"fail", "kill"})
            for (std::size_t n = 1; n <= calls; ++n) {
                SCOPED_TRACE(std::string(mode) + " at call " + std::to_string(n));
                const fs::path dir = with_sheet(std::string("pixsheet-") + mode + "-" + std::to_string(n));
                const Result faulted = run_program("pixsheet", import, dir, {},
                                                   {std::string("PIXANE_FAULT_MODE=") + mode, "PIXANE_FAULT_AT=" + std::to_string(n)});
                // Reading the set completes what a stopped import left.
                const Result read = run_program("pixsheet", {"export", base + ".inf", "run-out.png"}, dir, {}, {});
                ASSERT_EQ(read.status, 0) << read.err;
                const Files found = set_in(dir, base);
                const bool is_old = found == old_set, is_new = found == new_set;
                ASSERT_TRUE(is_old || is_new) << "a mix of two sets after a read";
                (is_old ? old_seen : new_seen)++;
                if (std::string(mode) == "fail") {
                    EXPECT_EQ(faulted.status, is_old ? 1 : 0) << faulted.err;
                }
            }
        EXPECT_GT(old_seen, 0);
        EXPECT_GT(new_seen, 0);
        std::printf("%s: %zu calls, each failed and killed at: %d reads found the old set, %d the new one\n", base.c_str(), calls,
                    old_seen, new_seen);
    }
}

}  // namespace
}  // namespace savefaults
