// The window host's entry: SDL set up, the window opened, the program run in it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "host_kit/clock.h"
#include "host_kit/recorder.h"
#include "host_window/quiet_stderr.h"
#include "host_window/sdl_keys.h"
#include "host_window/sdl_screen.h"
#include "host_window/sdl_speaker.h"
#include "host_window/stop_signals.h"
#include "host_window/window_host.h"
#include "host_window/x11_window.h"
#include "pc/machine.h"

namespace window {

namespace {

constexpr int display_lost_status = 1;

// The program in the window, for an end that comes from Xlib rather than from the loop.
struct Running {
    const char* program = "";
    pc::Machine* machine = nullptr;  // while the program runs
    WindowHost* host = nullptr;
    int status = display_lost_status;  // once it has ended, its status
};
Running running;

// While it lives, the program runs in the window.
struct RunningScope {
    RunningScope(const char* program, pc::Machine& machine, WindowHost& host) { running = {program, &machine, &host}; }
    ~RunningScope() { running.machine = nullptr; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

// The X server went away. Nothing can be shown or read any more, and the Xlib call that found
// it out cannot be returned to: the program's stop handler runs here (the editor keeps its
// work), the host ends as at any end, and so does the process. After the program's own end
// (SDL closing the window), its status stands.
void display_lost(const char* display_name) {
    std::fprintf(stderr, "%s: the connection to the display %s was lost\n", running.program, display_name);
    int status = running.status;
    if (running.machine != nullptr) {
        running.machine->run_stop_handler();
        status = running.host->finish(display_lost_status);
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

host_kit::Aspect aspect_from_environment() {
    const char* a = std::getenv("PIXANE_ASPECT");
    return a != nullptr && std::strcmp(a, "square") == 0 ? host_kit::Aspect::square : host_kit::Aspect::monitor;
}

// The video drivers to try when the user names none: the display servers. SDL would otherwise
// fall back to drawing off screen, where nobody sees the program, or take over a text console.
std::string display_drivers() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev" || name == "KMSDRM") continue;
        list += (list.empty() ? "" : ",") + name;
    }
    return list;
}

int no_window(const char* program, const std::string& why) {
    std::fprintf(stderr, "%s: cannot open a window (%s); PIXANE_HOST=headless runs it without one\n", program,
                 why.c_str());
    return 1;
}

// Now, as the first line of a recording tells it.
std::string local_date() {
    char date[64] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %Z", std::localtime(&now));
    return date;
}

}  // namespace

int run_window(const char* program_name) {
    // Before anything shows: a bad list is a mistake the user wants to see at once.
    SdlRemaps remaps;
    if (const char* list = std::getenv("PIXANE_KEYS"); list != nullptr) {
        std::string error;
        if (!remaps_from_list(list, remaps, error)) {
            std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
            return 1;
        }
    }
    // PIXANE_RECORD: a file that cannot be made is said at once, before any window opens.
    std::unique_ptr<host_kit::Recorder> recorder;
    if (const char* path = std::getenv("PIXANE_RECORD"); path != nullptr && *path != '\0') {
        std::string error;
        recorder = host_kit::Recorder::open(path, host_kit::recording_comment(program_name, "the window host", local_date(), std::getenv("PIXANE_KEYS")), error);
        if (!recorder) {
            std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
            return 1;
        }
    }

    // Ctrl+C, SIGTERM and SIGHUP are the host's own (stop_signals.h); SDL must not turn them
    // into a quit event that the program would never read.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own surface without a GPU renderer behind it; the environment may still say
    // otherwise (SDL_FRAMEBUFFER_ACCELERATION).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, display_drivers().c_str(), SDL_HINT_DEFAULT);
    // The programs read keys, never composed text; Xlib would parse the whole compose table
    // while SDL opens its input method (10 ms of the start, before the first picture).
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    bool video = false;
    {
        const QuietStderr quiet;
        video = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!video) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        return no_window(program_name, why);
    }
    SDL_StopTextInput();

    int status = 1;
    {
        std::string error;
        auto screen = SdlScreen::open(program_name, aspect_from_environment(), error);
        if (!screen) {
            SDL_Quit();
            return no_window(program_name, error);
        }
        const host_kit::RealClock clock(host_kit::live_clock_start_ns());
        SdlSpeaker speaker(clock);
        WindowHost host(program_name, *screen, speaker, clock, std::move(remaps));
        if (!host.start_error().empty()) {
            // As PIXANE_RECORD: said at once, before the window shows anything (status 1).
            std::fprintf(stderr, "%s: %s\n", program_name, host.start_error().c_str());
        } else {
            host.record_to(recorder.get());
            pc::Machine machine(host.host());
            catch_stop_signals();
            {
                const RunningScope in_window(program_name, machine, host);
                on_display_lost(display_lost);
                // A fault at the top, too, lets the program keep what it holds before the process ends.
                status = pc::run_program(machine, pc::OnFault::stop_handler);
            }
            status = running.status = host.finish(status);
        }
    }
    SDL_Quit();
    return status;
}

}  // namespace window
