#pragma once
// The fixture of a real-window suite: one virtual display for all its tests, started before the
// first and stopped after the last (an X server takes a while to come up), and the X tools
// pointed at it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_kit/viewport.h"
#include "support/run.h"
#include "x_session.h"

namespace xsession {

template <int Width, int Height>
class DisplaySuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display_ = std::make_unique<VirtualDisplay>(Width, Height); }
    static void TearDownTestSuite() { display_.reset(); }
    void SetUp() override { ASSERT_TRUE(display_->ok()) << display_->error(); }

    static const std::string& display() { return display_->name(); }
    static ToolResult xdotool(std::vector<std::string> args) { return xsession::xdotool(display(), std::move(args)); }
    static unsigned long window_of(Program& p) { return xsession::window_of(display(), p); }
    static host_kit::Size window_size(unsigned long w) { return xsession::window_size(display(), w); }
    static std::vector<std::string> move_to(unsigned long w, host_kit::Size size, int x, int y) {
        return xsession::move_to(w, size, x, y);
    }

    inline static std::unique_ptr<VirtualDisplay> display_;
};

// A directory for the window's run and one for the headless host's, side by side.
struct RunDirs {
    std::filesystem::path window, headless;
};
inline RunDirs run_dirs() {
    const std::filesystem::path base = testing_support::fresh_dir();
    RunDirs d{base / "window", base / "headless"};
    std::filesystem::create_directories(d.window);
    std::filesystem::create_directories(d.headless);
    return d;
}

}  // namespace xsession
