// The editor through long random sessions under the headless host: it must never stop before the
// session's end, never show a current object outside the bank or a flag other than 0 and 1, save
// only files that hold what the editor makes, give back by a load exactly what it saved, and
// still quit on Esc, y at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor_session.h"
#include "full_bank.h"
#include "saved_files.h"
#include "support/run.h"
#include "support/screen_text.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Events in one session; PIXANE_SOAK_EVENTS makes every session longer or shorter.
long session_events() {
    if (const char* e = std::getenv("PIXANE_SOAK_EVENTS")) return std::strtol(e, nullptr, 10);
    return 25000;
}

// "Sp:", "Rw:" or "fg:" at its status row, followed by one of the allowed digits and no other.
bool status_shows(const Bytes& dump, int row, const std::string& label, char low, char high) {
    const std::string text = testing_support::graphics_text(dump, 30, row, 5);
    return text.substr(0, 3) == label && text[3] >= low && text[3] <= high && !(text[4] >= '0' && text[4] <= '9');
}

// Sessions from a fresh editor, and sessions that begin by loading a full bank (every object
// but one in four holding data, the animation's frames thick in the layout's top-left block).
enum class Start { fresh, full_bank };

void random_session(std::uint32_t seed, Start start) {
    const fs::path dir = testing_support::fresh_dir();
    const std::string full = start == Start::full_bank ? "full" : "";
    if (!full.empty()) write_full_bank(dir, full, seed);
    const EditorSession session = editor_session(seed, session_events(), 2500, full);
    ASSERT_GE(session.events, session_events());
    const auto run = testing_support::run_script("pixane", session.script, dir);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run in " + dir.string());

    // Alive to the end, then out on Esc, y: the last dump is there and the status is 0.
    ASSERT_TRUE(fs::exists(dir / session.end_dump)) << "the editor stopped before the session's end\n" << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;

    // Back in the main loop at each checkpoint, the status lines show a current object in the
    // bank and a flag of 0 or 1.
    int checked = 0;
    for (const std::string& name : session.checkpoints) {
        const Bytes dump = testing_support::read_file(dir / name);
        if (testing_support::graphics_text(dump, 30, 4, 3) != "Sp:") continue;  // not back yet
        ++checked;
        EXPECT_TRUE(status_shows(dump, 4, "Sp:", '0', '9')) << name;
        EXPECT_TRUE(status_shows(dump, 5, "Rw:", '0', '9')) << name;
        EXPECT_TRUE(status_shows(dump, 6, "fg:", '0', '1')) << name;
    }
    EXPECT_GT(checked, 0) << "no checkpoint found the editor's main loop";
    const Bytes end = testing_support::read_file(dir / session.end_dump);
    EXPECT_TRUE(status_shows(end, 4, "Sp:", '0', '0') && status_shows(end, 5, "Rw:", '0', '0'))
        << "after the closing load the current object is (0, 0)";

    // Every set saved on the way, the closing ones included, holds only what the editor makes.
    for (const std::string& problem : saved_file_problems(dir)) ADD_FAILURE() << problem;
    EXPECT_GE(saved_sets(dir), 2);

    // Save, load, save: the same four files.
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) {
        const Bytes first = testing_support::read_file(dir / (session.saved + ext));
        EXPECT_FALSE(first.empty()) << ext;
        EXPECT_EQ(first, testing_support::read_file(dir / (session.saved_again + ext))) << ext;
    }

    // A session that went well leaves only its files of note; the rest of the directory goes.
    if (!::testing::Test::HasFailure()) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".bin") fs::remove(entry.path());
    }
}

class EditorSoak : public ::testing::TestWithParam<std::uint32_t> {};
class EditorSoakFromAFullBank : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(EditorSoak, SurvivesARandomSession) { random_session(GetParam(), Start::fresh); }
TEST_P(EditorSoakFromAFullBank, SurvivesARandomSession) { random_session(GetParam(), Start::full_bank); }

// Eight sessions of 25,000 events from a fresh editor and two from a full bank, 250,000 events
// under the sanitizers in `make test`, and the seeds that once found something, which stay.
// PIXANE_SOAK_SEEDS=FIRST-LAST runs others instead (run the test program itself then: ctest
// knows only the usual names).
std::vector<std::uint32_t> seeds(std::vector<std::uint32_t> list, const std::vector<std::uint32_t>& failed_once) {
    list.insert(list.end(), failed_once.begin(), failed_once.end());
    if (const char* range = std::getenv("PIXANE_SOAK_SEEDS")) {
        char* dash = nullptr;
        const auto first = static_cast<std::uint32_t>(std::strtoul(range, &dash, 10));
        const auto last = *dash == '-' ? static_cast<std::uint32_t>(std::strtoul(dash + 1, nullptr, 10)) : first;
        list.clear();
        for (std::uint32_t s = first; s <= last; ++s) list.push_back(s);
    }
    return list;
}

std::string seed_name(const ::testing::TestParamInfo<std::uint32_t>& info) { return "seed" + std::to_string(info.param); }

// The second list of each: seeds that once failed.
INSTANTIATE_TEST_SUITE_P(Seeds, EditorSoak, ::testing::ValuesIn(seeds({1, 2, 3, 4, 5, 6, 7, 8}, {})), seed_name);
INSTANTIATE_TEST_SUITE_P(Seeds, EditorSoakFromAFullBank, ::testing::ValuesIn(seeds({101, 102}, {})), seed_name);

}  // namespace
}  // namespace soak
