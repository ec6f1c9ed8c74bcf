#pragma once
// What the real-window tests need around a program: a virtual X display of their own, the
// program started on it in the window host, xdotool for a person's keys and mouse, and a window
// manager's close request.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_kit/viewport.h"

namespace xsession {

// Xvfb on a display number it picks itself (-displayfd), stopped again by its process id.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    const std::string& error() const { return error_; }
    // Ends the server now, as the destructor would: its clients lose their display.
    void end();

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

// A window manager (openbox, with its default settings) on `display`, ready once it has taken
// the screen; stopped again by its process id.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string error_;
};

// build/<program> in `dir` with the window host on `display` and the `extra` variables
// ("NAME=value"); its output goes to files in dir.
class Program {
public:
    Program(const std::string& program, const std::filesystem::path& dir, const std::string& display,
            const std::vector<std::string>& extra = {});
    ~Program();  // ends it, by its process id, if it still runs
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit status, or nothing when it has not ended within `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    std::string out() const;
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path dir_;
};

struct ToolResult {
    int status = -1;  // -1: it did not end in time
    std::string out;
};
// Runs a command (found on PATH) with DISPLAY set, ending it after `timeout`.
ToolResult run_tool(const std::string& display, const std::vector<std::string>& args,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

// What a window shows, as 0x00RRGGBB pixels, row by row; nothing when it is not on the screen.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
std::optional<WindowPicture> window_picture(const std::string& display, unsigned long window);

// Sends the window the WM_DELETE_WINDOW message a window manager's close button sends.
bool request_close(const std::string& display, unsigned long window);

// xdotool on the display with these arguments.
ToolResult xdotool(const std::string& display, std::vector<std::string> args);

// The program's window, once it is on the screen, with the keyboard's focus (0, with a test
// failure, when it has none).
unsigned long window_of(const std::string& display, Program& p);

// The window's size as X has it.
host_kit::Size window_size(const std::string& display, unsigned long window);

// The xdotool arguments that move the pointer over the middle of screen pixel (x, y) of the
// picture in a window of that size.
std::vector<std::string> move_to(unsigned long window, host_kit::Size size, int x, int y);

// A program's own environment, with DISPLAY, without the variables that pick another host or
// display server, plus `extra` ("NAME=value").
std::vector<std::string> child_environment(const std::string& display, const std::vector<std::string>& extra = {});

}  // namespace xsession
