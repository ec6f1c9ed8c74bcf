#include "host_window/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace window {

namespace {

volatile std::sig_atomic_t pending = 0;

void note_signal(int signal_number) { pending = signal_number; }

}  // namespace

void catch_stop_signals() {
    struct sigaction action{};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // System calls go on: the loop looks at the note within a frame anyway.
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &action, nullptr);
}

int stop_signal() { return pending; }

}  // namespace window
