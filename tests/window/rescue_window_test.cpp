// Signals to the programs in a real window: the editor keeps the bank and the map as a rescue set
// that its own l loads, the players just end; the status is 128 + the signal either way.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <thread>

#include "support/editor_steps.h"
#include "support/files.h"
#include "support/run.h"
#include "display_suite.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Bytes;

namespace {

class WindowSignals : public xsession::DisplaySuite<1280, 1024> {
protected:
    // A left click on screen pixel (x, y) of the window's picture.
    void click_at(unsigned long w, int x, int y) {
        xdotool(move_to(w, window_size(w), x, y));
        std::this_thread::sleep_for(100ms);
        xdotool({"mousedown", "1"});
        std::this_thread::sleep_for(150ms);
        xdotool({"mouseup", "1"});
        std::this_thread::sleep_for(150ms);
    }

    // Past the banner and `l NAME`, as a person types it.
    void load_in_window(unsigned long w, const std::string& name) {
        xdotool({"key", "--window", std::to_string(w), "space"});
        std::this_thread::sleep_for(300ms);
        xdotool({"key", "l"});
        xdotool({"type", name});
        xdotool({"key", "Return"});
        std::this_thread::sleep_for(300ms);
    }
};

using testing_support::names_in;

const testing_support::EditorSteps editor;

constexpr const char* set_files[] = {".map", ".std", ".inf", ".dat"};

std::string kept_line(const std::string& name) {
    return "pixane: the bank and the map are kept as " + name + " (l " + name + " loads them)\n";
}

// A set with one painted object, saved by the editor under the headless host.
void make_seed(const fs::path& dir) {
    const auto run = testing_support::run_script(
        "pixane", editor.start() + editor.paint_cell(2, 2) + editor.next_object() + editor.save_as("seed"), dir);
    ASSERT_FALSE(run.file("seed.std").empty()) << run.err;
}

}  // namespace

TEST_F(WindowSignals, SigtermAndSighupKeepTheDrawingAsRescue1ThenRescue2ForLToLoad) {
    const fs::path base = testing_support::fresh_dir();
    const fs::path dir = base / "window", ref = base / "reference";
    fs::create_directories(dir);
    fs::create_directories(ref);
    make_seed(dir);
    for (const char* ext : set_files) fs::copy_file(dir / (std::string("seed") + ext), ref / (std::string("seed") + ext));

    // A set loaded, one more cell painted and not stored, then a kill.
    {
        xsession::Program pixane("pixane", dir, display());
        const unsigned long w = window_of(pixane);
        load_in_window(w, "seed");
        click_at(w, 5 * (7 + 10) + 2, 5 * (6 + 13) + 2);  // zoomed-grid cell (6, 7)
        ASSERT_TRUE(pixane.running()) << pixane.err();
        kill(pixane.pid(), SIGTERM);
        const auto status = pixane.wait(10s);
        ASSERT_TRUE(status.has_value()) << "pixane did not end on SIGTERM";
        EXPECT_EQ(*status, 128 + SIGTERM);
        EXPECT_EQ(pixane.err(), kept_line("rescue1"));
    }
    // The same under the headless host, the object stored and saved with s.
    const auto saved = testing_support::run_script(
        "pixane", editor.start() + editor.load("seed") + editor.paint_cell(6, 7) + editor.next_object() + editor.save_as("ref"), ref);
    for (const char* ext : set_files) {
        EXPECT_EQ(testing_support::read_file(dir / (std::string("rescue1") + ext)), saved.file(std::string("ref") + ext)) << ext;
    }
    // The editor's own l loads the rescue set as it loads the set saved with s.
    const auto loaded = testing_support::run_script("pixane", editor.start() + editor.load("rescue1") + "dump loaded\n", dir);
    const auto loaded_ref = testing_support::run_script("pixane", editor.start() + editor.load("ref") + "dump loaded\n", ref);
    ASSERT_EQ(loaded.file("loaded").size(), 64000u) << loaded.err;
    EXPECT_EQ(loaded.file("loaded"), loaded_ref.file("loaded"));
    EXPECT_NE(loaded.file("loaded"), testing_support::run_script("pixane", editor.start() + "dump fresh\n", ref).file("fresh"));

    // A second rescue goes beside the first and never over it.
    std::map<std::string, Bytes> first;
    for (const char* ext : set_files) first[ext] = testing_support::read_file(dir / (std::string("rescue1") + ext));
    {
        xsession::Program pixane("pixane", dir, display());
        const unsigned long w = window_of(pixane);
        load_in_window(w, "seed");
        kill(pixane.pid(), SIGHUP);
        const auto status = pixane.wait(10s);
        ASSERT_TRUE(status.has_value()) << "pixane did not end on SIGHUP";
        EXPECT_EQ(*status, 128 + SIGHUP);
        EXPECT_EQ(pixane.err(), kept_line("rescue2"));
    }
    for (const char* ext : set_files) {
        EXPECT_EQ(testing_support::read_file(dir / (std::string("rescue1") + ext)), first[ext]) << ext;
        EXPECT_EQ(testing_support::read_file(dir / (std::string("rescue2") + ext)), testing_support::read_file(dir / (std::string("seed") + ext))) << ext;
    }
}

TEST_F(WindowSignals, WithNothingDrawnTheEditorKeepsNothing) {
    struct Case {
        int signal_number;
        bool past_banner;
    };
    for (const Case c : {Case{SIGINT, true}, Case{SIGTERM, false}, Case{SIGHUP, true}}) {
        const fs::path dir = testing_support::fresh_dir();
        xsession::Program pixane("pixane", dir, display());
        const unsigned long w = window_of(pixane);
        if (c.past_banner) {
            xdotool({"key", "--window", std::to_string(w), "space"});
            std::this_thread::sleep_for(300ms);
        }
        kill(pixane.pid(), c.signal_number);
        const auto status = pixane.wait(10s);
        ASSERT_TRUE(status.has_value()) << "pixane did not end on signal " << c.signal_number;
        EXPECT_EQ(*status, 128 + c.signal_number);
        EXPECT_EQ(pixane.err(), "") << c.signal_number;
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"stdout.txt", "stderr.txt"})) << c.signal_number;
    }
}

TEST_F(WindowSignals, ThePlayersJustEnd) {
    struct Case {
        const char* program;
        const char* input;
        int signal_number;
    };
    const Case cases[] = {{"anim", "mirx1.std", SIGTERM}, {"num", "numb.std", SIGHUP}, {"num", "numb.std", SIGINT}};
    for (const Case& c : cases) {
        const fs::path dir = testing_support::fresh_dir();
        fs::copy_file(testing_support::build_dir() / "samples" / c.input, dir / c.input);
        xsession::Program player(c.program, dir, display());
        window_of(player);
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(player.running()) << c.program << ": " << player.err();
        kill(player.pid(), c.signal_number);
        const auto status = player.wait(10s);
        ASSERT_TRUE(status.has_value()) << c.program << " did not end";
        EXPECT_EQ(*status, 128 + c.signal_number) << c.program;
        EXPECT_EQ(player.err(), "") << c.program;
        EXPECT_EQ(names_in(dir), (std::set<std::string>{c.input, "stdout.txt", "stderr.txt"})) << c.program;
    }
}
