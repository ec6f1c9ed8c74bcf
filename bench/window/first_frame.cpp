// Starts a program on an X display and reports, from outside, how long after its start its
// window appeared and how long until the screen first showed something other than black: what
// a person waits for.
//
//   first_frame DISPLAY DIR PROGRAM [NAME=VALUE...]
//
// The program runs in DIR with DISPLAY and the given variables, its output in DIR/PROGRAM.out
// and .err. Prints "PID MS MAP_MS" (the first picture, and the window's appearing; -1 when
// nothing showed within 10 s) as soon as it knows, then waits for the program and ends with
// its exit status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // windows come and go while we look

bool any_colour(const XImage* image) {
    if (image->bits_per_pixel == 32) {
        // Straight through the memory: a call per pixel would make the picture look slower.
        for (int y = 0; y < image->height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x)
                if ((row[x] & 0xFFFFFF) != 0) return true;
        }
        return false;
    }
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if ((XGetPixel(const_cast<XImage*>(image), x, y) & 0xFFFFFF) != 0) return true;
    return false;
}

// Takes the screen's pixels through shared memory when the server offers it (a copy over the
// socket of a whole window takes milliseconds, which would be counted against the program).
// One segment as large as the screen is made before the program starts, and both sides have
// touched its pages by then: made when a window first appears, the look that finds the picture
// took several milliseconds of page faults in the server and here, all counted against the
// program.
class Looker {
public:
    explicit Looker(Display* d) : d_(d), shm_(XShmQueryExtension(d)) {
        if (!shm_) return;
        const int screen = DefaultScreen(d_);
        const int w = DisplayWidth(d_, screen), h = DisplayHeight(d_, screen);
        XImage* whole = image(w, h);
        if (!whole) {
            shm_ = false;
            return;
        }
        info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(whole->bytes_per_line) * h, IPC_CREAT | 0600);
        void* memory = info_.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(info_.shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            XDestroyImage(whole);
            shm_ = false;
            return;
        }
        info_.shmaddr = static_cast<char*>(memory);
        info_.readOnly = False;
        XShmAttach(d_, &info_);
        XSync(d_, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
        whole->data = info_.shmaddr;
        // The server writes every page of it once, and this side reads them all.
        XShmGetImage(d_, DefaultRootWindow(d_), whole, 0, 0, AllPlanes);
        any_colour(whole);
        whole->data = nullptr;
        XDestroyImage(whole);
    }
    ~Looker() {
        if (info_.shmaddr) {
            XShmDetach(d_, &info_);
            shmdt(info_.shmaddr);
        }
    }
    Looker(const Looker&) = delete;
    Looker& operator=(const Looker&) = delete;

    // Looked at in bands from the top, and done at the first that shows colour: the look that
    // finds the picture ends sooner than a look at the whole window would.
    bool shows_colour(int x, int y, int w, int h) {
        if (!shm_) {
            XImage* grabbed = XGetImage(d_, DefaultRootWindow(d_), x, y, w, h, AllPlanes, ZPixmap);
            if (!grabbed) return false;
            const bool colour = any_colour(grabbed);
            XDestroyImage(grabbed);
            return colour;
        }
        for (int top = 0; top < h; top += band_rows) {
            XImage* band = image(w, std::min(band_rows, h - top));
            if (!band) return false;
            band->data = info_.shmaddr;  // only the description is new: the pixels are the segment's
            const bool colour = XShmGetImage(d_, DefaultRootWindow(d_), band, x, y + top, AllPlanes) && any_colour(band);
            band->data = nullptr;
            XDestroyImage(band);
            if (colour) return true;
        }
        return false;
    }

private:
    XImage* image(int w, int h) {
        const int screen = DefaultScreen(d_);
        return XShmCreateImage(d_, DefaultVisual(d_, screen), DefaultDepth(d_, screen), ZPixmap, nullptr, &info_, w, h);
    }

    static constexpr int band_rows = 64;
    Display* d_;
    bool shm_;
    XShmSegmentInfo info_{};
};

// Whether any top-level window is on the screen, and whether one shows a pixel that is not
// black.
struct Look {
    bool mapped = false;
    bool shown = false;
};
Look look(Display* d, Looker& looker) {
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return {};
    Look seen;
    for (unsigned int i = 0; i < count && !seen.shown; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.width < 64) continue;
        seen.mapped = true;
        seen.shown = looker.shows_colour(a.x, a.y, a.width, a.height);
    }
    if (children) XFree(children);
    return seen;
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
    auto looker = std::make_unique<Looker>(d);  // ready before the clock starts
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
    double ms = -1, map_ms = -1;
    while (clock_type::now() - started < std::chrono::seconds(10)) {
        const Look seen = look(d, *looker);
        // The moment the look that found it ended: an upper bound.
        const double now_ms = std::chrono::duration<double, std::milli>(clock_type::now() - started).count();
        if (seen.mapped && map_ms < 0) map_ms = now_ms;
        if (seen.shown) {
            ms = now_ms;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    looker.reset();
    std::printf("%d %.1f %.1f\n", static_cast<int>(pid), ms, map_ms);
    std::fflush(stdout);
    XCloseDisplay(d);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
