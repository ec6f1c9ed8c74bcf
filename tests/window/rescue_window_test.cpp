// Signals to the programs in a real window, and the display going away under them: the editor
// keeps the bank and the map as a rescue set that its own l loads, the players just end; the
// status is 128 + the signal, or 1 when the display is gone.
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

// A left click on screen pixel (x, y) of the window's picture.
void click_at(const std::string& display, unsigned long w, int x, int y) {
    xsession::xdotool(display, xsession::move_to(w, xsession::window_size(display, w), x, y));
    std::this_thread::sleep_for(100ms);
    xsession::xdotool(display, {"mousedown", "1"});
    std::this_thread::sleep_for(150ms);
    xsession::xdotool(display, {"mouseup", "1"});
    std::this_thread::sleep_for(150ms);
}

// Past the banner and `l NAME`, as a person types it.
void load_in_window(const std::string& display, unsigned long w, const std::string& name) {
    xsession::xdotool(display, {"key", "--window", std::to_string(w), "space"});
    std::this_thread::sleep_for(300ms);
    xsession::xdotool(display, {"key", "l"});
    xsession::xdotool(display, {"type", name});
    xsession::xdotool(display, {"key", "Return"});
    std::this_thread::sleep_for(300ms);
}

// Zoomed-grid cell (6, 7) on the screen.
constexpr int cell_x = 5 * (7 + 10) + 2, cell_y = 5 * (6 + 13) + 2;

class WindowSignals : public xsession::DisplaySuite<1280, 1024> {};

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
        load_in_window(display(), w, "seed");
        click_at(display(), w, cell_x, cell_y);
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
        load_in_window(display(), w, "seed");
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

TEST(DisplayLost, TheEditorKeepsTheDrawingAtTheNamePromptAsRescue1ThenEndsWithStatus1) {
    const fs::path base = testing_support::fresh_dir();
    const fs::path dir = base / "window", ref = base / "reference";
    fs::create_directories(dir);
    fs::create_directories(ref);
    make_seed(dir);
    for (const char* ext : set_files) fs::copy_file(dir / (std::string("seed") + ext), ref / (std::string("seed") + ext));

    // An X server of this test's own, ended while the editor asks for a name to save as, one
    // cell painted since the load and not stored.
    xsession::VirtualDisplay display(1024, 768);
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string display_name = display.name();
    xsession::Program pixane("pixane", dir, display_name, {"XDG_STATE_HOME=" + (base / "state").string()});
    const unsigned long w = xsession::window_of(display_name, pixane);
    load_in_window(display_name, w, "seed");
    click_at(display_name, w, cell_x, cell_y);
    xsession::xdotool(display_name, {"key", "s"});
    xsession::xdotool(display_name, {"type", "half"});
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(pixane.running()) << pixane.err();
    display.end();
    const auto status = pixane.wait(10s);
    ASSERT_TRUE(status.has_value()) << "pixane did not end when its display went away";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(pixane.err(), "pixane: the connection to the display " + display_name + " was lost\n" + kept_line("rescue1"));
    // The whole set, nothing of the save left beside it.
    auto names = names_in(dir);
    std::erase_if(names, [](const std::string& n) { return n.starts_with("seed.") || n.ends_with(".txt"); });
    EXPECT_EQ(names, (std::set<std::string>{"rescue1.map", "rescue1.std", "rescue1.inf", "rescue1.dat"}));
    EXPECT_FALSE(fs::exists(base / "state"));

    // As keypad + and s would have saved it, and l loads it.
    const auto saved = testing_support::run_script(
        "pixane", editor.start() + editor.load("seed") + editor.paint_cell(6, 7) + editor.next_object() + editor.save_as("ref"), ref);
    for (const char* ext : set_files)
        EXPECT_EQ(testing_support::read_file(dir / (std::string("rescue1") + ext)), saved.file(std::string("ref") + ext)) << ext;
    const auto loaded = testing_support::run_script("pixane", editor.start() + editor.load("rescue1") + "dump loaded\n", dir);
    ASSERT_EQ(loaded.file("loaded").size(), 64000u) << loaded.err;
    EXPECT_EQ(loaded.file("loaded"), testing_support::run_script("pixane", editor.start() + editor.load("ref") + "dump loaded\n", ref).file("loaded"));
}

TEST(DisplayLost, APlayerJustEndsWithStatus1) {
    const fs::path dir = testing_support::fresh_dir();
    fs::copy_file(testing_support::build_dir() / "samples" / "numb.std", dir / "numb.std");
    xsession::VirtualDisplay display(1024, 768);
    ASSERT_TRUE(display.ok()) << display.error();
    xsession::Program num("num", dir, display.name());
    xsession::window_of(display.name(), num);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(num.running()) << num.err();
    display.end();
    const auto status = num.wait(10s);
    ASSERT_TRUE(status.has_value()) << "num did not end when its display went away";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(num.err(), "num: the connection to the display " + display.name() + " was lost\n");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"numb.std", "stdout.txt", "stderr.txt"}));
}
