/*
 * Starts child processes against an X display and drives or inspects their windows for the tests.
 * A virtual server comes first, since its name is what the window manager, the programs and the
 * xdotool calls are given as display. Apart from the server itself, children get the filtered
 * environment of child_environment. Exits are collected in wait_for, which reaps the child, so a
 * status can be had only once and its owner has to keep it. Pictures and close requests bypass
 * xdotool and open a short Xlib connection of their own.
 */
#include "x_session.h"

// GoogleTest before Xlib, whose macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/run.h"

// POSIX has the program declare this itself.
extern char** environ;

namespace xsession {

namespace {

using namespace std::chrono_literals;

// The null-terminated array that the spawn calls take as argv or envp. It points into the given
// strings without copying them, so their vector must outlive it and stay unchanged.
struct CharPointers {
    explicit CharPointers(std::vector<std::string>& strings) {
        for (auto& s : strings) pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    std::vector<char*> pointers;
};

// Polls every 5 ms and gives the exit status in the shell's form: an exit code as it is, a death
// by signal as 128 plus its number, so SIGTERM (15) gives 143. Empty means still running at the
// timeout. A timeout of 0 ms looks exactly once.
std::optional<int> wait_for(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // There is no such child to wait for, for instance because it was already reaped.
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

void end_process(pid_t pid) {
    // To kill(), 0 means the caller's own process group and -1 every process it may signal, so a
    // pid that was never set must stop here.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // SIGKILL follows only after two seconds of grace, and the second wait reaps the child so that
    // no zombie is left.
    if (!wait_for(pid, 2s)) {
        kill(pid, SIGKILL);
        wait_for(pid, 2s);
    }
}

}  // namespace

ToolResult xdotool(const std::string& display, std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return run_tool(display, args);
}

// Waits for the program's visible window and gives it the focus, because keys sent later without a
// --window argument go to the focused window.
unsigned long window_of(const std::string& display, Program& p) {
    const auto found = xdotool(display, {"search", "--sync", "--onlyvisible", "--pid", std::to_string(p.pid())});
    EXPECT_EQ(found.status, 0) << "no window for " << p.pid() << "; stderr: " << p.err();
    // stoul stops at the first line end, so of several matches the first is taken. No output
    // becomes window 0 and leaves a failed expectation instead of an exception.
    const unsigned long w = std::stoul(found.out.empty() ? "0" : found.out);
    xdotool(display, {"windowfocus", "--sync", std::to_string(w)});
    return w;
}

// Reads the WIDTH= and HEIGHT= lines of xdotool's shell output. If they are missing, the size
// keeps its initial values.
host_kit::Size window_size(const std::string& display, unsigned long window) {
    const auto geometry = xdotool(display, {"getwindowgeometry", "--shell", std::to_string(window)});
    host_kit::Size size;
    std::istringstream lines(geometry.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) size.w = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) size.h = std::stoi(line.substr(7));
    }
    return size;
}

// Turns a pixel of the 320x200 picture into a position in the window, using the viewport rectangle
// so that borders around the picture are skipped.
std::vector<std::string> move_to(unsigned long window, host_kit::Size size, int x, int y) {
    const host_kit::Rect r = host_kit::viewport(size, {320, 200}, host_kit::Aspect::monitor);
    // Aims at the middle of the scaled pixel: (2x + 1) / 640 is (x + 0.5) / 320 in whole numbers.
    // With r.w = 1280, x = 87 covers offsets 348 to 351 and gives 175 * 1280 / 640 = 350.
    const int wx = r.x + static_cast<int>((2L * x + 1) * r.w / 640);
    const int wy = r.y + static_cast<int>((2L * y + 1) * r.h / 400);
    return {"mousemove", "--window", std::to_string(window), std::to_string(wx), std::to_string(wy)};
}

// The caller's environment without the variables that could steer a program to the user's own
// desktop or change its behaviour. The extra entries are added after the filter, so they may bring
// back a dropped prefix.
std::vector<std::string> child_environment(const std::string& display, const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        const bool dropped = s.rfind("PIXANE_", 0) == 0 || s.rfind("DISPLAY=", 0) == 0 ||
                             s.rfind("WAYLAND_DISPLAY=", 0) == 0 || s.rfind("SDL_", 0) == 0;
        if (!dropped) env.push_back(s);
    }
    // An empty display name leaves the child with no DISPLAY at all.
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The server picks a free display number itself and reports it through the pipe, so the caller
// need not guess one. On failure error_ is set and name_ is not.
VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-br", "-nolisten", "tcp", "-noreset"};
    CharPointers argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a server that dies before reporting ends the read loop
    // below with end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        error_ = "cannot start Xvfb (is the xvfb package installed?)";
        return;
    }
    // Xvfb writes its display number when it is ready for clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { end(); }

// Can be called in mid-test to take the display from its clients. Resetting pid_ makes the
// destructor's later call do nothing.
void VirtualDisplay::end() {
    end_process(pid_);
    pid_ = -1;
}

namespace {
// Whether a window manager says it runs (the EWMH check window on the root).
bool manager_running(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    // A missing property also returns Success, but with zero items, hence the test for one item.
    const bool there = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                                          &items, &left, &data) == Success &&
                       items == 1;
    if (data) XFree(data);
    return there;
}
}  // namespace

// Returns once the manager has announced itself on the root window, or after 10 seconds with
// error_ set. If the display can't be opened, the started process stays until the destructor ends
// it.
WindowManager::WindowManager(const std::string& display) {
    std::vector<std::string> env = child_environment(display);
    CharPointers envp(env);
    // Its settings and session are its defaults, whatever the user running the tests has.
    std::vector<std::string> args = {"openbox", "--sm-disable", "--config-file", "/dev/null"};
    CharPointers argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "openbox", &actions, nullptr, argv.pointers.data(), envp.pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        error_ = "cannot start openbox (is the openbox package installed?)";
        return;
    }
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        error_ = "cannot open " + display;
        return;
    }
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!manager_running(d) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    // The loop ends on success and on timeout alike, so the property is asked for once more.
    if (!manager_running(d)) error_ = "openbox did not take the screen";
    XCloseDisplay(d);
}

WindowManager::~WindowManager() { end_process(pid_); }

Program::Program(const std::string& program, const std::filesystem::path& dir, const std::string& display,
                 const std::vector<std::string>& extra)
    : dir_(dir) {
    const std::string exe = (testing_support::build_dir() / program).string();
    std::vector<std::string> env = child_environment(display, extra);
    CharPointers envp(env);
    std::vector<std::string> args = {exe};
    CharPointers argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so the two output files are opened before the
    // directory changes and a relative dir still resolves from the caller's directory.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // After a failed start, running() is false and wait() returns empty at once.
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.pointers.data(), envp.pointers.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Program::~Program() {
    // A stored status means the child was reaped, and its pid may by now belong to another
    // process.
    if (!status_) end_process(pid_);
}

// Stores the status if the child turns out to have ended, since wait_for can't deliver it again
// and wait() must still return it.
bool Program::running() { return pid_ > 0 && !status_ && !(status_ = wait_for(pid_, 0ms)); }

// Empty after a timeout, in which case it may be called again. Once the status is known, it
// returns at once.
std::optional<int> Program::wait(std::chrono::milliseconds timeout) {
    if (!status_ && pid_ > 0) status_ = wait_for(pid_, timeout);
    return status_;
}

std::string Program::out() const { return testing_support::text_file(dir_ / "stdout.txt"); }
std::string Program::err() const { return testing_support::text_file(dir_ / "stderr.txt"); }

// Captures standard output only; the tool inherits standard input and error. If it can't be
// started or overruns the timeout, status keeps its initial value, and out holds whatever was read
// by then.
ToolResult run_tool(const std::string& display, const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    ToolResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::vector<std::string> env = child_environment(display);
    CharPointers envp(env);
    std::vector<std::string> a = args;
    CharPointers argv(a);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.pointers.data(), envp.pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return result;
    }
    // A blocking read would keep the loop from noticing the tool's exit or the timeout. Draining
    // on each round also keeps a full pipe from stalling the tool.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
        // The tool may have written between the last read and its exit, so the pipe is drained
        // again before leaving.
        if (auto status = wait_for(pid, 0ms)) {
            while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
            result.status = *status;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            end_process(pid);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    close(fds[0]);
    return result;
}

std::optional<WindowPicture> window_picture(const std::string& display, unsigned long window) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return std::nullopt;
    std::optional<WindowPicture> shown;
    XWindowAttributes a;
    // XGetImage on a window that isn't viewable raises an X error, which by default ends the whole
    // test process.
    if (XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable) {
        if (XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                      AllPlanes, ZPixmap)) {
            // Pixels are stored row by row, (x, y) at y * width + x, with the bits above the low
            // 24 cleared: 0xFF102030 becomes 0x102030.
            shown = WindowPicture{a.width, a.height, std::vector<std::uint32_t>(static_cast<std::size_t>(a.width) * a.height)};
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    shown->pixels[static_cast<std::size_t>(y) * a.width + x] =
                        static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return shown;
}

// Sends the message a window manager sends for its close button, which leaves the program to
// decide how to end. True means that the event was sent, not that the program acted on it.
bool request_close(const std::string& display, unsigned long window) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(d, window, False, NoEventMask, &e);
    // Waits until the server has processed the request before the connection closes.
    XSync(d, False);
    XCloseDisplay(d);
    return sent != 0;
}

}  // namespace xsession
