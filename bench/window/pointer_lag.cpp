// How long the editor takes to show the cursor box in the cell the pointer was moved to, seen
// from outside, as a person sees it:
//
//   pointer_lag window DISPLAY WINDOW MOVES
//       warps the X pointer between two cells of the zoomed grid MOVES times and prints, one
//       line a move, the milliseconds from the warp to the first changed pixel of the window
//       (taken through shared memory, polled every 0.2 ms);
//   pointer_lag headless PROGRAM DIR MOVES
//       makes the same moves under the headless host and prints, one line a move, the
//       milliseconds from the move to the start of the first frame that shows the box there.
//
// The moves fall at spacings that are not a multiple of the frame, so that they meet the
// editor's two-frame pass at every phase. The difference between the two is the window host's
// own lag.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Two cells of the zoomed grid, as screen pixels in their middle, and the spacing of the moves.
struct Cell {
    int r, c;
    int x() const { return 52 + 5 * c; }
    int y() const { return 66 + 5 * r; }
};
constexpr Cell cells[2] = {{4, 4}, {10, 10}};
int spacing_ms(int move) { return 150 + (move * 37) % 53; }  // 150..202 ms
constexpr int settle_ms = 300;  // before the first move: past the banner, the pointer in place

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// --- the window ---------------------------------------------------------------------------

struct Rect {
    int x, y, w, h;
};

// Where the 320 x 200 picture lies in a window of w x h: the 4:3 screen, centred.
Rect picture_in(int w, int h) {
    Rect r{0, 0, w, h};
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4) {
        r.w = h * 4 / 3;
        r.x = (w - r.w) / 2;
    } else {
        r.h = w * 3 / 4;
        r.y = (h - r.h) / 2;
    }
    return r;
}

int window_x(const Rect& p, double x) { return p.x + static_cast<int>(x * p.w / 320); }
int window_y(const Rect& p, double y) { return p.y + static_cast<int>(y * p.h / 200); }

class Grabber {
public:
    Grabber(Display* d, Window w, Rect area) : d_(d), w_(w), area_(area) {
        const int screen = DefaultScreen(d);
        image_ = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, nullptr, &info_,
                                 area.w, area.h);
        bytes_ = static_cast<std::size_t>(image_->bytes_per_line) * area.h;
        info_.shmid = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        XShmAttach(d, &info_);
        XSync(d, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);
    }
    ~Grabber() {
        XShmDetach(d_, &info_);
        XDestroyImage(image_);
        shmdt(info_.shmaddr);
    }
    std::vector<char> grab() {
        XShmGetImage(d_, w_, image_, area_.x, area_.y, AllPlanes);
        return {image_->data, image_->data + bytes_};
    }
    bool same(const std::vector<char>& before) {
        XShmGetImage(d_, w_, image_, area_.x, area_.y, AllPlanes);
        return std::memcmp(before.data(), image_->data, bytes_) == 0;
    }

private:
    Display* d_;
    Window w_;
    Rect area_;
    XImage* image_ = nullptr;
    std::size_t bytes_ = 0;
    XShmSegmentInfo info_{};
};

int in_window(const char* display_name, Window w, int moves) {
    Display* d = XOpenDisplay(display_name);
    if (!d) {
        std::fprintf(stderr, "pointer_lag: cannot open display %s\n", display_name);
        return 2;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 2;
    const Rect p = picture_in(a.width, a.height);
    // Both cells and the box around each.
    const Rect area{window_x(p, cells[0].x() - 6), window_y(p, cells[0].y() - 6),
                    window_x(p, cells[1].x() + 8) - window_x(p, cells[0].x() - 6),
                    window_y(p, cells[1].y() + 8) - window_y(p, cells[0].y() - 6)};
    auto grabber = std::make_unique<Grabber>(d, w, area);
    const auto warp = [&](const Cell& c) {
        XWarpPointer(d, None, w, 0, 0, 0, 0, window_x(p, c.x() + 0.5), window_y(p, c.y() + 0.5));
        XSync(d, False);
    };
    warp(cells[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    for (int m = 0; m < moves; ++m) {
        const std::vector<char> before = grabber->grab();
        warp(cells[m % 2]);
        const auto moved = clock_type::now();
        double lag = -1;
        while (ms_since(moved) < 1000) {
            if (!grabber->same(before)) {
                lag = ms_since(moved);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::printf("%.2f\n", lag);
        std::fflush(stdout);
        const double left = spacing_ms(m) - ms_since(moved);
        if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(left * 1000)));
    }
    grabber.reset();  // before its display goes
    XCloseDisplay(d);
    return 0;
}

// --- the headless host ----------------------------------------------------------------------

constexpr double frame_ms = 800.0 * 449 * 40000 / 1007 / 1e6;  // one emulated frame: 449 lines of 800 dots at 25.175 MHz
constexpr int frames_watched = 8;

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the box's place around cell c differs between two dumps.
bool box_differs(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, const Cell& c) {
    if (a.size() != 64000 || b.size() != 64000) return false;
    const int x0 = 51 + 5 * c.c - 1, y0 = 65 + 5 * c.r - 1;
    for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x)
            if (a[320 * y + x] != b[320 * y + x]) return true;
    return false;
}

int headless(const std::string& program, const std::string& dir, int moves) {
    // The script's own times, in ms, as the host keeps them: each command but wait and frames
    // adds 1 ms after itself, frames goes on to the start of the next retrace.
    std::string script;
    double t = 0;
    const auto command = [&](const std::string& line) {
        script += line + "\n";
        t += 1;
    };
    const auto wait = [&](int ms) {
        script += "wait " + std::to_string(ms) + "\n";
        t += ms;
    };
    const auto next_boundary = [&] {
        double b = std::ceil(t / frame_ms) * frame_ms;
        return b <= t ? b + frame_ms : b;
    };
    const auto mouse = [&](const Cell& c) { command("mouse " + std::to_string(c.x()) + " " + std::to_string(c.y())); };
    command("key Space");
    wait(199);
    mouse(cells[1]);
    wait(settle_ms - 1);
    std::vector<double> moved_at, first_frame_at;
    for (int m = 0; m < moves; ++m) {
        command("dump before" + std::to_string(m));
        moved_at.push_back(t);
        mouse(cells[m % 2]);
        first_frame_at.push_back(next_boundary());
        for (int k = 0; k < frames_watched; ++k) {
            script += "frames 1\n";
            t = next_boundary();
            command("dump m" + std::to_string(m) + "_" + std::to_string(k));
        }
        wait(static_cast<int>(std::ceil(moved_at.back() + spacing_ms(m) - t)));
    }
    script += "key Esc\nwait 50\nkey y\n";
    {
        std::ofstream(dir + "/lag.script") << script;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("PIXANE_HOST", "headless", 1);
        setenv("PIXANE_SCRIPT", "lag.script", 1);
        std::freopen("/dev/null", "r", stdin);
        std::freopen("lag.out", "w", stdout);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "pointer_lag: the headless run failed (%d)\n", status);
        return 1;
    }
    for (int m = 0; m < moves; ++m) {
        const auto before = read_file(dir + "/before" + std::to_string(m));
        double lag = -1;
        for (int k = 0; k < frames_watched && lag < 0; ++k) {
            const auto frame = read_file(dir + "/m" + std::to_string(m) + "_" + std::to_string(k));
            if (box_differs(before, frame, cells[m % 2])) lag = first_frame_at[m] + k * frame_ms - moved_at[m];
        }
        std::printf("%.2f\n", lag);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "window") == 0)
        return in_window(argv[2], static_cast<Window>(std::strtoul(argv[3], nullptr, 0)), std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "headless") == 0) return headless(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr, "usage: pointer_lag window DISPLAY WINDOW MOVES | pointer_lag headless PROGRAM DIR MOVES\n");
    return 2;
}
