/*
 * Writes a session's input as a text script, one line at a time, for the headless host to replay.
 * Each input goes through at(), which writes its time, and then command(), which writes the action
 * and advances the script's own clock to match. The lock and button states last written are
 * remembered, so that only changes produce lines. The first write error is kept and silences
 * everything after it.
 */
#include "host_kit/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_commit/output_file.h"

namespace host_kit {

namespace {
constexpr std::uint64_t ms_ns = 1'000'000;

std::string button_name(int bit) { return bit == 1 ? "left" : bit == 2 ? "right" : "middle"; }
}  // namespace

std::string script_time(std::uint64_t t_ns) {
    char text[48];
    // The remainder is padded to six digits so that no nanosecond is lost: 12345678 becomes
    // "12.345678", and 5000001 becomes "5.000001".
    std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(t_ns / ms_ns),
                  static_cast<unsigned long long>(t_ns % ms_ns));
    return text;
}

std::string recording_comment(const std::string& program, const std::string& host, const std::string& date,
                              const char* keys) {
    // A null `keys` is told apart from an empty one: "unset" against a bare "=".
    return program + " recorded by " + host + " on " + date + "; PIXANE_KEYS" +
           (keys != nullptr ? std::string("=") + keys : std::string(" unset")) +
           "; replay with PIXANE_HOST=headless PIXANE_SCRIPT=this-file " + program;
}

std::unique_ptr<Recorder> Recorder::open(const std::filesystem::path& path, const std::string& comment,
                                         std::string& error) {
    std::string why;
    std::FILE* file = file_commit::fopen_output(path.string(), why);
    if (file == nullptr) {
        error = path.string() + (errno == EISDIR ? ": cannot record into a directory" : ": cannot record here (" + why + ")");
        return nullptr;
    }
    return on(file, path, comment, error);
}

std::unique_ptr<Recorder> Recorder::on(std::FILE* file, const std::filesystem::path& path, const std::string& comment,
                                       std::string& error) {
    // The recorder owns the file from here on, so the failure return below closes it too.
    std::unique_ptr<Recorder> r(new Recorder(file, path));
    r->note(comment);
    if (!r->error().empty()) {
        error = r->error();
        return nullptr;
    }
    return r;
}

Recorder::~Recorder() { std::fclose(file_); }

void Recorder::note(const std::string& text) {
    std::string line = "# ";
    // One line, whatever the text holds.
    for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    put(line);
}

void Recorder::put(const std::string& line) {
    if (!error_.empty()) return;  // a recording with a hole in it would replay something else
    // Flushed line by line: a crash keeps what came before.
    errno = 0;
    if (std::fputs(line.c_str(), file_) == EOF || std::fflush(file_) != 0)
        error_ = path_.string() + ": cannot record here (" + std::strerror(errno != 0 ? errno : EIO) + ")";
}

void Recorder::at(std::uint64_t t_ns) {
    if (timed_ && t_ns == script_ns_) return;
    // The script's clock never goes back; the caller's stamps do not either.
    t_ns = std::max(t_ns, script_ns_ - std::min(script_ns_, ms_ns));
    put("at " + script_time(t_ns) + "\n");
    script_ns_ = t_ns;
    timed_ = true;
}

void Recorder::command(const std::string& text) {
    put(text + "\n");
    script_ns_ += ms_ns;  // every command moves the script's time on by 1 ms
}

void Recorder::key(std::uint64_t t_ns, pc::Key key, bool shift, bool caps_lock, bool num_lock) {
    at(t_ns);
    // The script has no lock state on a key line, so a change is written as a press of the lock
    // key first. That press moves script_ns_ on, and the second at() brings the key itself back to
    // `t_ns`.
    if (caps_lock != caps_lock_) {
        command("key CapsLock");
        caps_lock_ = caps_lock;
        at(t_ns);
    }
    if (num_lock != num_lock_) {
        command("key NumLock");
        num_lock_ = num_lock;
        at(t_ns);
    }
    const pc::ScriptName name = pc::script_name(key, shift);
    command(std::string("key ") + (name.named_with_shift ? "Shift+" : "") + name.name);
}

void Recorder::mouse(std::uint64_t t_ns, const MouseState& s) {
    at(t_ns);
    // The whole position every time: the program may have reset the driver since the last one.
    const int x = std::clamp(s.x, 0, 639), y = std::clamp(s.y, 0, 199);
    // x counts half pixels and the script whole ones: 321 is written as "160.5", 320 as "160".
    command("mouse " + std::to_string(x / 2) + (x % 2 != 0 ? ".5 " : " ") + std::to_string(y));
    for (int bit : {1, 2, 4}) {
        // Only buttons that differ from the last state get a line: going from 1 to 3 writes "press
        // right" alone.
        if ((s.buttons & bit) == (buttons_ & bit)) continue;
        at(t_ns);
        command(std::string((s.buttons & bit) != 0 ? "press " : "release ") + button_name(bit));
    }
    buttons_ = s.buttons;
}

void Recorder::pulled_up(std::uint64_t t_ns) {
    // Only a comment line: script_ns_ stays as it was, and the next input writes its own time.
    note("at " + script_time(t_ns) +
         " the program fell behind the real clock and its clock was pulled up: a replay may part from the run here");
}

void Recorder::end(std::uint64_t t_ns, int status) {
    note("the program ended with status " + std::to_string(status));
    // A closing time with no command after it carries the script on to the moment the program
    // ended.
    at(t_ns);
}

void Recorder::stop(std::uint64_t t_ns) {
    note("the recording was stopped here, the program going on: a replay ends 1000 ms later with status 3");
    at(t_ns);
}

}  // namespace host_kit
