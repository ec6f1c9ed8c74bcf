#pragma once
// PIXANE_RECORD: the input a program takes, written down as it happens as a script for the
// headless host, which then plays the same run again.
//
// What makes the replay exact: every input is stamped with the machine's time at the host call
// that handed it to the program (for a mouse state the mouse poll that read it, for a key the
// poll or wait in which it went into the BIOS buffer), and the headless host hands a scripted
// input over at the first of its calls that reaches the input's time. Both hosts run the machine
// on the same clock (waits end at their deadline, a poll costs its fixed time), so the program
// makes the same calls at the same times and meets each input where it met it before.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host_kit/input_log.h"
#include "host_kit/mouse_feed.h"
#include "pc/keys.h"

namespace host_kit {

class Recorder final : public InputLog {
public:
    // Creates the script and writes `comment` as its first line. Nothing, and `error` set to a
    // line for the user, when the file cannot be created or written (a directory, no such
    // folder, no right, a full disk).
    static std::unique_ptr<Recorder> open(const std::filesystem::path& path, const std::string& comment,
                                          std::string& error);
    // As open, on a file the caller has opened (the page's memory, where nobody else writes),
    // which the recorder closes; `path` names it in messages.
    static std::unique_ptr<Recorder> on(std::FILE* file, const std::filesystem::path& path, const std::string& comment,
                                        std::string& error);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void key(std::uint64_t t_ns, pc::Key key, bool shift, bool caps_lock, bool num_lock) override;
    void mouse(std::uint64_t t_ns, const MouseState& state) override;
    // A comment: a replay may part from the run here.
    void pulled_up(std::uint64_t t_ns) override;
    // The script runs on until then, and says what status the program ended with.
    void end(std::uint64_t t_ns, int status) override;
    // The recording ends at `t_ns` while the program goes on (the page's Stop): the script runs
    // until then, and says so.
    void stop(std::uint64_t t_ns);
    // A comment line.
    void note(const std::string& text);

    // Empty while every line has reached the file; else a line for the user saying why the
    // recording stops short (the lines after the first that failed are not written).
    const std::string& error() const { return error_; }

private:
    Recorder(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}
    void at(std::uint64_t t_ns);
    void command(const std::string& text);
    // Writes a whole line and hands it to the system at once.
    void put(const std::string& line);

    std::FILE* file_;
    std::filesystem::path path_;
    std::string error_;
    bool timed_ = false;             // an `at` or a command has been written
    std::uint64_t script_ns_ = 0;    // the script's time after the last line, as the parser counts it
    bool caps_lock_ = false;         // the lock keys as the machine starts
    bool num_lock_ = true;
    int buttons_ = 0;
};

// The `at` a script writes for a time: milliseconds with six decimals, exact to the nanosecond.
std::string script_time(std::uint64_t t_ns);

// The first line of a recording: what played it (`host`: "the window host"), when (`date`, as the
// host tells it), the key list that decided what the keys were (none: unset), and how to replay
// it.
std::string recording_comment(const std::string& program, const std::string& host, const std::string& date,
                              const char* keys);

}  // namespace host_kit
