#pragma once
// The rules a live host runs the emulated PC by, whatever shows it (a window, a page): the
// machine on its own clock, input queued and handed over at the program's polls and waits, key
// repeat, poll loops let wait for input, the pictures drawn at the display's pace. A platform
// (LivePlatform) gives it the real clock, sleep, input and a place to show pictures; everything
// else is decided here, so that every live host behaves alike and a session in any of them can
// be recorded and played again by the headless host.
//
// The machine's clock is kept as the headless host keeps its own: a wait ends at its deadline, a
// poll costs its fixed time, the time the program itself computes counts for nothing. The real
// clock only paces it: the host sleeps while the machine runs ahead, and pulls the machine's
// clock up when it has fallen far behind. Every input is stamped with the machine's time at the
// call that hands it over (a key: the poll or wait at which it goes into the BIOS buffer; a
// mouse state: the mouse poll that reads it), which is where the headless host hands the same
// input over in a replay.

#include <cstdint>
#include <deque>

#include "host.h"
#include "host_kit/host_keys.h"
#include "host_kit/idle_polls.h"
#include "host_kit/input_log.h"
#include "host_kit/mouse_feed.h"
#include "host_kit/picture.h"
#include "host_kit/typematic.h"
#include "pc/machine.h"
#include "pc/timing.h"
#include "pixels/pixels.h"

namespace host_kit {

// The display was refreshing long before the program started; had the machine come on with it,
// its first picture would wait a whole frame. It comes on most of a frame early instead, so that
// its first frame ends just after the program has drawn its first screen: a live host's real
// clock reads live_clock_start_ns() when the machine comes on.
inline constexpr std::uint64_t first_frame_lead_ns = 2'000'000;
constexpr std::uint64_t live_clock_start_ns() { return pc::frame_start_ns(1) - first_frame_lead_ns; }

// A program that polls runs its clock on by the polls' cost; this far ahead of the real clock,
// the host sleeps until the real clock has caught up.
inline constexpr std::uint64_t ahead_slack_ns = 1'000'000;
// A program whose work takes longer than its clock grants it falls behind the real clock; this
// far behind, its clock is pulled up to the real one (a replay of a recording parts from the run
// there: the recording says so).
inline constexpr std::uint64_t behind_limit_ns = 250'000'000;
// A program whose pictures stay black is shown all the same after this long.
inline constexpr std::uint64_t show_black_after_ns = 250'000'000;

// What only the platform can do. Times are the real clock's, on the machine's scale.
class LivePlatform {
public:
    virtual ~LivePlatform() = default;

    virtual std::uint64_t real_ns() = 0;
    // Takes the input that has come and hands it to the core's input side (LiveHost::key_down,
    // mouse, ...). Called at every call of the program; a platform may look less often.
    virtual void pump() = 0;
    // Sleeps until the real clock reaches `deadline_ns` (or up to the settings' wake_early_ns
    // before it), taking input that comes meanwhile as pump() does. With `input_ends_it` the
    // sleep ends at the first input; without, it may, if that is what the platform does anyway.
    virtual void sleep(std::uint64_t deadline_ns, bool input_ends_it) = 0;
    // Shows the picture; `picture` may be left holding anything (the next one is composed into it).
    virtual void show(pixels::Image& picture) = 0;
    // The platform lost what it showed (a window uncovered or resized): redraw() shows the last
    // picture again.
    virtual bool needs_redraw() const { return false; }
    virtual void redraw() {}
    // Nothing has been shown show_black_after_ns after the start: the platform shows what it has.
    virtual void reveal() {}
    // One of the host's own keys went down.
    virtual void host_key(HostKey key) = 0;
    // The machine handed the program frame boundary `index`, the picture standing as `frame`
    // (valid during the call only).
    virtual void presented(std::uint64_t /*index*/, const pc::Frame& /*frame*/) {}
    // The speaker (as pc::Host::speaker); LiveHost::machine_ns() is the moment on the machine.
    virtual void speaker(std::uint32_t hz) = 0;
};

struct LiveSettings {
    std::uint64_t draw_period_ns = 16'666'667;  // the display's refresh: at most one picture each
    std::uint64_t wake_early_ns = 0;            // a sleep may end this long before its deadline
};

class LiveHost final : public pc::Host {
public:
    LiveHost(LivePlatform& platform, LiveSettings settings) : platform_(platform), settings_(settings) {}

    // pc::Host
    void attach(pc::Machine& machine) override;
    std::uint64_t now_ns() override;
    void idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) override;
    void wait_until(std::uint64_t deadline_ns) override;
    void wait_input(std::uint64_t deadline_ns) override;
    void present(std::uint64_t frame_index, const pc::Frame& frame) override;
    void speaker(std::uint32_t hz) override { platform_.speaker(hz); }

    // The input side, for the platform's pump() and sleep().
    void key_down(const KeyEvent& event);
    void key_up(const KeyEvent& event);
    // A mouse state in driver units (a move or a button change).
    void mouse(MouseState state);
    // The keyboard no longer comes here: no key is held.
    void focus_lost() { typematic_.release_all(); }
    // A key for the program that no key of the keyboard gave (the window's close button is Esc),
    // with the lock keys as the machine has them.
    void press(pc::Key key);

    // PIXANE_RECORD: the input the program takes is told here (kept by the caller).
    void record_to(InputLog* log) { log_ = log; }
    // The program ended with `status`: the recording says so and ends.
    void end_recording(int status);

    std::uint64_t machine_ns() const { return machine_ns_; }
    pc::Machine& machine() { return *machine_; }
    // The frames as they were presented (a screenshot takes the latest).
    const Picture& picture() const { return picture_; }
    // Shows what is still waiting to be shown (the program's last picture, at its end).
    void flush();

private:
    bool reached(std::uint64_t real_ns, std::uint64_t deadline_ns) const {
        return real_ns + settings_.wake_early_ns >= deadline_ns;
    }
    // Sends the key repeats that are due, and shows a new picture when the display can take it.
    void service(std::uint64_t real_ns);
    void pump_and_service();
    // A key for the program: it waits until the program's next poll or wait takes it.
    void queue_key(pc::Key key, bool shift, bool caps_lock, bool num_lock);
    // Hands the waiting keys to the machine at the machine's time `t_ns`.
    bool hand_over_keys(std::uint64_t t_ns);
    // The next mouse state, if any, to the machine (read by a poll at `t_ns`).
    bool hand_over_mouse(std::uint64_t t_ns);
    // A poll loop waiting for input (idle_polls.h): sleeps until input the poll can take or the
    // frame boundary, and moves the machine's clock there.
    void wait_at_poll(pc::PollKind kind, std::uint64_t next_frame_ns);
    // Holds the machine's clock to the real one: sleeps while it runs ahead, pulls it up when it
    // has fallen far behind.
    void keep_pace();
    void pull_up(std::uint64_t real_ns);
    // The deadline brought forward to the next key repeat.
    std::uint64_t next_wake(std::uint64_t deadline_ns) const;
    bool picture_held_back() const;
    void draw_if_due(std::uint64_t real_ns);

    LivePlatform& platform_;
    const LiveSettings settings_;
    pc::Machine* machine_ = nullptr;
    std::uint64_t machine_ns_ = 0;

    struct WaitingKey {
        pc::Key key;
        bool shift, caps_lock, num_lock;
    };
    std::deque<WaitingKey> keys_waiting_;
    MouseFeed feed_;
    IdlePolls idle_polls_;
    Typematic typematic_;
    KeyMods mods_;                      // as the last key event left them (for the repeats)
    bool repeat_shift_forced_ = false;  // the repeating key came from PIXANE_KEYS with Shift

    Picture picture_;
    pixels::Image composed_;
    Picture::Identity shown_{};
    bool shown_any_ = false;
    bool revealed_ = false;
    std::uint64_t reveal_at_ns_ = 0;
    std::uint64_t next_draw_ns_ = 0;

    InputLog* log_ = nullptr;
};

}  // namespace host_kit
