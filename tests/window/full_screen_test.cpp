// Full screen and back, by F11 and by Alt+Enter, and resizes in between, on a display without a
// window manager (nobody carries out the full-screen request) and on one with openbox (somebody
// does): whatever size the window really has, the picture is fitted to it, whole.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "host_kit/scale.h"
#include "host_kit/viewport.h"
#include "png/png_reader.h"
#include "support/run.h"
#include "x_session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The picture as a window of `size` must show it: scaled into its 4:3 place, black around it.
std::vector<std::uint32_t> fitted(const pixels::Image& picture, host_kit::Size size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.w) * size.h);
    const host_kit::PixelBuffer buffer{reinterpret_cast<std::uint8_t*>(pixels.data()), size.w * 4, size, {}};
    const host_kit::Rect place = host_kit::viewport(size, {picture.width, picture.height}, host_kit::Aspect::monitor);
    std::vector<int> columns;
    host_kit::clear_outside(buffer, place);
    host_kit::scale_into(picture, buffer, place, columns);
    return pixels;
}

pixels::Image image_of(const pngio::Picture& png) {
    pixels::Image image{png.width, png.height, std::vector<std::uint32_t>(static_cast<std::size_t>(png.width) * png.height)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = std::uint32_t{png.pixels[4 * i]} << 16 | std::uint32_t{png.pixels[4 * i + 1]} << 8 | png.pixels[4 * i + 2];
    return image;
}

class FullScreen : public ::testing::TestWithParam<bool> {};

TEST_P(FullScreen, ThePictureAlwaysFitsTheWindowsRealSize) {
    const bool with_manager = GetParam();
    // SDL takes a full-screen request for done at once; with nobody to carry it out, only Xlib
    // tells the window's real size, and a host built without it believes SDL.
    if (!with_manager && !PIXANE_WITH_X11) GTEST_SKIP() << "a window host built without Xlib (PIXANE_X11 off)";
    const xsession::VirtualDisplay display(1280, 1024);
    ASSERT_TRUE(display.ok()) << display.error();
    std::unique_ptr<xsession::WindowManager> manager;
    if (with_manager) {
        manager = std::make_unique<xsession::WindowManager>(display.name());
        ASSERT_TRUE(manager->ok()) << manager->error();
    }
    const auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return xsession::run_tool(display.name(), args);
    };

    const fs::path dir = testing_support::fresh_dir();
    xsession::Program pixane("pixane", dir, display.name());
    const auto found = xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(pixane.pid())});
    ASSERT_EQ(found.status, 0) << pixane.err();
    const unsigned long w = std::stoul(found.out);
    xdotool({"windowfocus", "--sync", std::to_string(w)});
    // The start banner stays as it is: the picture every step must show.
    xdotool({"key", "F12"});
    pngio::Picture shot;
    for (auto end = std::chrono::steady_clock::now() + 10s; !shot.ok && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms))
        shot = pngio::read_png_file(dir / "pixane-0001.png");
    ASSERT_TRUE(shot.ok) << shot.error;
    ASSERT_FALSE(shot.indexed());
    const pixels::Image banner = image_of(shot);

    // Each step is a key or a resize; then the window settles at some size, and must show the
    // banner fitted to that size.
    const std::vector<std::vector<std::string>> steps = {
        {},
        {"key", "F11"},
        {"key", "F11"},
        {"windowsize", std::to_string(w), "700", "500"},
        {"key", "alt+Return"},
        {"key", "alt+Return"},
        {"key", "F11"},
        {"key", "F11"},
        {"windowsize", std::to_string(w), "900", "400"},
    };
    std::vector<host_kit::Size> sizes;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (!steps[k].empty()) {
            ASSERT_EQ(xdotool(steps[k]).status, 0);
        }
        // SDL's own idea of the size comes in a little after the key: the picture must fit and
        // go on fitting.
        std::optional<xsession::WindowPicture> shown;
        bool fitting = false;
        auto fitting_since = std::chrono::steady_clock::now();
        const auto settled = [&] { return fitting && std::chrono::steady_clock::now() - fitting_since >= 400ms; };
        for (const auto end = std::chrono::steady_clock::now() + 5s; !settled() && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(30ms);
            shown = xsession::window_picture(display.name(), w);
            const bool fits = shown && shown->pixels == fitted(banner, {shown->width, shown->height});
            if (fits && !fitting) fitting_since = std::chrono::steady_clock::now();
            fitting = fits;
        }
        ASSERT_TRUE(shown.has_value()) << "step " << k;
        EXPECT_TRUE(settled()) << "step " << k << ": the window is " << shown->width << " x " << shown->height
                               << " and does not show the picture fitted to it";
        sizes.push_back({shown->width, shown->height});
    }
    // The steps did change the window's size: the full screen where a manager carries it out,
    // the resizes everywhere.
    EXPECT_EQ(sizes[3], (host_kit::Size{700, 500}));
    EXPECT_EQ(sizes[8], (host_kit::Size{900, 400}));
    if (with_manager) {
        EXPECT_EQ(sizes[1], (host_kit::Size{1280, 1024}));
        EXPECT_EQ(sizes[4], (host_kit::Size{1280, 1024}));
    }
    EXPECT_TRUE(pixane.running()) << pixane.err();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, FullScreen, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });

}  // namespace
