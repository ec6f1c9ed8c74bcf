// The programs in a real window on a virtual X display, driven as a person drives them: keys
// and mouse through the X server (xdotool), pictures taken with F12 and held against what the
// headless host shows of the same scenes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "host_kit/viewport.h"
#include "png/png_reader.h"
#include "support/run.h"
#include "display_suite.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int desktop_w = 1280, desktop_h = 1024;

class RealWindow : public xsession::DisplaySuite<desktop_w, desktop_h> {
protected:
    void point_at(unsigned long w, host_kit::Size size, int x, int y) { xdotool(move_to(w, size, x, y)); }

    // The screenshot F12 writes, once it is there whole.
    static std::optional<pngio::Picture> screenshot(const fs::path& path) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            if (auto p = pngio::read_png_file(path); p.ok) return p;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    static std::vector<std::uint8_t> bytes(const fs::path& p) { return testing_support::read_file(p); }
};

// A known mirx1.std: 100 objects of 16 x 16, every pixel different from its neighbours.
void write_known_objects(const fs::path& path) {
    testing_support::Bytes bytes;
    for (int object = 0; object < 100; ++object)
        for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>((object * 41 + i * 7 + (i / 16) * 13) % 251 + 1));
    ASSERT_TRUE(testing_support::write_file(path, bytes));
}

// Graphics-mode cell (r, c) of the editor's zoomed grid: the screen pixel in its middle.
struct Point {
    int x, y;
};
Point grid_cell(int r, int c) { return {52 + 5 * c, 66 + 5 * r}; }

}  // namespace

TEST_F(RealWindow, AnimShowsWholeFramesTakesF12ItselfAndEndsOnTheCloseButton) {
    const xsession::RunDirs dirs = xsession::run_dirs();
    const fs::path& dir = dirs.window;
    write_known_objects(dir / "mirx1.std");
    const auto started = std::chrono::steady_clock::now();
    xsession::Program anim("anim", dir, display());
    const unsigned long w = window_of(anim);
    xdotool({"key", "F12"});
    const auto first = screenshot(dir / "anim-0001.png");
    ASSERT_TRUE(first.has_value());
    xdotool({"key", "F12"});
    const auto second = screenshot(dir / "anim-0002.png");
    ASSERT_TRUE(second.has_value());
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // F11 and F12 never reach the program, which would end on any key.
    ASSERT_TRUE(anim.running()) << anim.err();

    // The same run under the headless host, frame by frame, as far as the window's run can have got.
    const int frames = static_cast<int>(std::chrono::duration<double>(elapsed).count() * 70.0863) + 70;
    std::string script = "frames 1\nshot reference.png\n";
    for (int k = 2; k <= frames; ++k) script += "frames 1\ndump f" + std::to_string(k) + "\n";
    script += "key Space\n";
    const fs::path& ref_dir = dirs.headless;
    write_known_objects(ref_dir / "mirx1.std");
    const auto ref = testing_support::run_script("anim", script, ref_dir);
    ASSERT_EQ(ref.status, 0) << ref.err;
    const auto reference = pngio::read_png_file(ref_dir / "reference.png");
    ASSERT_TRUE(reference.ok) << reference.error;

    auto frame_shown = [&](const pngio::Picture& shot) {
        for (int k = 2; k <= frames; ++k)
            if (ref.file("f" + std::to_string(k)) == shot.pixels) return k;
        return 0;
    };
    for (const pngio::Picture* shot : {&*first, &*second}) {
        ASSERT_TRUE(shot->indexed());
        EXPECT_EQ(shot->bit_depth, 8);
        EXPECT_EQ(shot->width, 320);
        EXPECT_EQ(shot->height, 200);
        EXPECT_TRUE(shot->has_phys && shot->phys_x == 5 && shot->phys_y == 6) << "pixels 5 wide to 6 high";
        EXPECT_EQ(shot->palette, reference.palette);
    }
    // Each picture is one whole frame as it stood at its start, never one in between.
    const int first_frame = frame_shown(*first);
    const int second_frame = frame_shown(*second);
    EXPECT_GT(first_frame, 0);
    EXPECT_GE(second_frame, first_frame);

    ASSERT_TRUE(xsession::request_close(display(), w));
    const auto status = anim.wait(10s);
    ASSERT_TRUE(status.has_value()) << "anim did not end on the close button";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(anim.out().find("Created using Pixane"), std::string::npos) << anim.out();
}

TEST_F(RealWindow, PixanePaintsAStrokeThroughTheRealMouseAndSavesIt) {
    const xsession::RunDirs dirs = xsession::run_dirs();
    const fs::path& dir = dirs.window;
    // A laptop's way to the keypad's + : '=' given to the program as KP+.
    xsession::Program pixane("pixane", dir, display(), {"PIXANE_KEYS==:KP+"});
    const unsigned long w = window_of(pixane);
    const host_kit::Size size = window_size(w);
    ASSERT_GT(size.w, 0);

    // The start banner, in text mode.
    xdotool({"key", "F12"});
    const auto banner = screenshot(dir / "pixane-0001.png");
    ASSERT_TRUE(banner.has_value());

    // Into the editor, one stroke of the left button across six cells, the pointer put aside,
    // the object stored with keypad + and the next one stepped to with the key given for it.
    const std::vector<Point> stroke = {grid_cell(2, 2), grid_cell(2, 3), grid_cell(2, 4),
                                       grid_cell(3, 4), grid_cell(4, 4), grid_cell(4, 5)};
    const Point aside{200, 150};
    xdotool({"key", "space"});
    std::this_thread::sleep_for(200ms);
    point_at(w, size, stroke[0].x, stroke[0].y);
    std::this_thread::sleep_for(50ms);
    // One xdotool run for the whole stroke: its moves reach the window together, faster than the
    // editor polls, and must still each paint their cell.
    std::vector<std::string> drag = {"mousedown", "1"};
    for (const Point& p : stroke) {
        const auto move = move_to(w, size, p.x, p.y);
        drag.insert(drag.end(), move.begin(), move.end());
    }
    drag.insert(drag.end(), {"mouseup", "1"});
    xdotool(drag);
    std::this_thread::sleep_for(50ms);
    point_at(w, size, aside.x, aside.y);
    std::this_thread::sleep_for(100ms);
    xdotool({"key", "KP_Add"});
    std::this_thread::sleep_for(100ms);
    xdotool({"key", "equal"});
    std::this_thread::sleep_for(200ms);
    xdotool({"key", "F12"});
    const auto painted = screenshot(dir / "pixane-0002.png");
    ASSERT_TRUE(painted.has_value());
    xdotool({"key", "s"});
    xdotool({"type", "stroke"});
    xdotool({"key", "Return"});
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(dir / "stroke.std") && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(100ms);
    // The close button asks the editor's quit question, as Esc does.
    ASSERT_TRUE(xsession::request_close(display(), w));
    std::this_thread::sleep_for(100ms);
    xdotool({"key", "y"});
    const auto status = pixane.wait(10s);
    ASSERT_TRUE(status.has_value()) << "pixane did not end";
    EXPECT_EQ(*status, 0) << pixane.err();

    // The same under the headless host. The cursor blinks, so the editor's screen is taken at a
    // few moments: the window's picture must be one of them.
    std::string script = "frames 2\nshot banner.png\nkey Space\nwait 200\n";
    script += "mouse " + std::to_string(stroke[0].x) + " " + std::to_string(stroke[0].y) + "\nwait 50\npress left\n";
    for (const Point& p : stroke) script += "mouse " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 5\n";
    script += "release left\nwait 50\nmouse " + std::to_string(aside.x) + " " + std::to_string(aside.y) + "\nwait 100\n";
    script += "key KP+\nwait 100\nkey KP+\nwait 200\ndump a\nwait 7\ndump b\nwait 7\ndump c\nwait 7\ndump d\n";
    script += "key s\ntype stroke\nkey Enter\nwait 100\nkey Esc\nwait 100\nkey y\n";
    const fs::path& ref_dir = dirs.headless;
    const auto ref = testing_support::run_script("pixane", script, ref_dir);
    ASSERT_EQ(ref.status, 0) << ref.err;

    const auto ref_banner = pngio::read_png_file(ref_dir / "banner.png");
    ASSERT_TRUE(ref_banner.ok) << ref_banner.error;
    EXPECT_EQ(banner->colour_type, 2) << "RGB";
    EXPECT_EQ(banner->bit_depth, 8);
    EXPECT_EQ(banner->width, 640);
    EXPECT_EQ(banner->pixels, ref_banner.pixels);

    bool matched = false;
    for (const char* moment : {"a", "b", "c", "d"}) matched = matched || ref.file(moment) == painted->pixels;
    EXPECT_TRUE(matched) << "the window's picture after the stroke is none of the headless host's";
    EXPECT_NE(ref.file("a"), ref.file("c")) << "the headless moments should catch the cursor both on and off";

    for (const char* ext : {".map", ".std", ".inf", ".dat"}) {
        const auto saved = bytes(dir / (std::string("stroke") + ext));
        EXPECT_FALSE(saved.empty()) << ext;
        EXPECT_EQ(saved, ref.file(std::string("stroke") + ext)) << ext;
    }
}

namespace {

// The clicks in a stream of 16-bit samples: runs of sound between silences, with the number of
// samples from one change of sign to the next inside each.
struct Click {
    std::size_t samples = 0;
    std::size_t half_wave = 0;  // of its first full half wave
};
std::vector<Click> clicks_in(const std::vector<std::uint8_t>& raw) {
    std::vector<std::int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    std::vector<Click> clicks;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        std::vector<std::size_t> flips;
        for (; j < s.size() && s[j] != 0; ++j)
            if (j > i && (s[j] > 0) != (s[j - 1] > 0)) flips.push_back(j);
        clicks.push_back({j - i, flips.size() >= 2 ? flips[1] - flips[0] : 0});
        i = j;
    }
    return clicks;
}

}  // namespace

TEST_F(RealWindow, NumClicksTheSpeaker280TimesThroughTheSoundDevice) {
    // SDL's disk device writes what a sound card would play.
    const xsession::RunDirs dirs = xsession::run_dirs();
    const fs::path& dir = dirs.window;
    fs::copy_file(testing_support::build_dir() / "samples" / "numb.std", dir / "numb.std");
    xsession::Program num("num", dir, display(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir / "sound.raw").string()});
    window_of(num);
    xdotool({"key", "space"});
    // The count takes 280 steps of 40 ms; wait for its clicks, and a little for a 281st.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (clicks_in(bytes(dir / "sound.raw")).size() < 280 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200ms);
    std::this_thread::sleep_for(300ms);
    xdotool({"key", "space"});
    const auto status = num.wait(10s);
    ASSERT_TRUE(status.has_value()) << "num did not end";
    EXPECT_EQ(*status, 0) << num.err();

    const auto clicks = clicks_in(bytes(dir / "sound.raw"));
    ASSERT_EQ(clicks.size(), 280u);
    for (std::size_t k = 0; k < clicks.size(); ++k) {
        // 400 Hz at the device's 48 kHz: 60 samples a half wave.
        ASSERT_EQ(clicks[k].half_wave, 60u) << "click " << k;
    }
}

TEST(NoDisplay, SaysSoInOneLineNamingTheHeadlessHost) {
    const fs::path dir = testing_support::fresh_dir();
    for (const char* program : {"pixane", "anim"}) {
        xsession::Program p(program, dir, "");
        const auto status = p.wait(20s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1) << program;
        const std::string err = p.err();
        EXPECT_NE(err.find("PIXANE_HOST=headless"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(p.out(), "") << program;
    }
}

TEST(NoDisplay, ABadKeyListIsToldFirstInOneLineNamingThePair) {
    const fs::path dir = testing_support::fresh_dir();
    xsession::Program p("pixane", dir, "", {"PIXANE_KEYS==:KP+,-KP-"});
    const auto status = p.wait(20s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(p.err(), "pixane: PIXANE_KEYS: \"-KP-\": not a HOST:PC pair\n");
    EXPECT_EQ(p.out(), "");
}
