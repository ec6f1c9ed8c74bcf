// Starts a program on an X display and reports, from outside, how long after its start the
// screen first showed something other than black: what a person waits for.
//
//   first_frame DISPLAY DIR PROGRAM [NAME=VALUE...]
//
// The program runs in DIR with DISPLAY and the given variables, its output in DIR/PROGRAM.out
// and .err. Prints "PID MS" (MS -1 when nothing showed within 10 s) as soon as it knows, then
// waits for the program and ends with its exit status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // windows come and go while we look

// Whether any mapped top-level window shows a pixel that is not black.
bool something_shown(Display* d) {
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.width < 64) continue;
        XImage* image = XGetImage(d, root, a.x, a.y, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) continue;
        for (int y = 0; y < image->height && !shown; ++y)
            for (int x = 0; x < image->width && !shown; ++x) shown = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        XDestroyImage(image);
    }
    if (children) XFree(children);
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: first_frame DISPLAY DIR PROGRAM [NAME=VALUE...]\n");
        return 2;
    }
    const std::string display = argv[1], dir = argv[2], program = argv[3];
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        std::fprintf(stderr, "first_frame: cannot open display %s\n", display.c_str());
        return 2;
    }
    XSetErrorHandler(ignore_x_errors);
    const auto started = clock_type::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        for (int i = 4; i < argc; ++i) putenv(argv[i]);
        const std::string name = program.substr(program.find_last_of('/') + 1);
        const int out = open((name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    double ms = -1;
    while (clock_type::now() - started < std::chrono::seconds(10)) {
        if (something_shown(d)) {
            // The moment the look that found it ended: an upper bound.
            ms = std::chrono::duration<double, std::milli>(clock_type::now() - started).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::printf("%d %.1f\n", static_cast<int>(pid), ms);
    std::fflush(stdout);
    XCloseDisplay(d);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
