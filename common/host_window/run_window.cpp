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
#include "host_window/window_loop.h"
#include "pc/machine.h"
#include "pc/timing.h"

namespace window {

namespace {

constexpr std::uint64_t first_frame_lead_ns = 2'000'000;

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

// The first line of a recording: what played it, with the settings a replay depends on.
std::string recording_comment(const char* program) {
    char date[64] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %Z", std::localtime(&now));
    const char* keys = std::getenv("PIXANE_KEYS");
    return std::string(program) + " recorded by the window host on " + date + "; PIXANE_KEYS" +
           (keys != nullptr ? std::string("=") + keys : std::string(" unset")) +
           "; replay with PIXANE_HOST=headless PIXANE_SCRIPT=this-file " + program;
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
        recorder = host_kit::Recorder::open(path, recording_comment(program_name), error);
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
        // The display was refreshing long before the program started; had the machine come on
        // with it, its first picture would wait a whole frame. It comes on most of a frame
        // earlier, so the first frame ends just after the program has drawn its first screen.
        const host_kit::RealClock clock(pc::frame_start_ns(1) - first_frame_lead_ns);
        SdlSpeaker speaker(clock);
        WindowHost host(program_name, *screen, speaker, clock, std::move(remaps));
        if (!host.start_error().empty()) {
            // As PIXANE_RECORD: said at once, before the window shows anything (status 1).
            std::fprintf(stderr, "%s: %s\n", program_name, host.start_error().c_str());
        } else {
            host.record_to(recorder.get());
            pc::Machine machine(host);
            catch_stop_signals();
            // A fault at the top, too, lets the program keep what it holds before the process ends.
            status = host.finish(pc::run_program(machine, pc::OnFault::stop_handler));
        }
    }
    SDL_Quit();
    return status;
}

}  // namespace window
