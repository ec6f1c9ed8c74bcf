#include "editor_session.h"

#include <algorithm>
#include <string_view>

#include "chance.h"
#include "support/editor_steps.h"
#include "support/script.h"

namespace soak {

namespace {

// A main-loop pass lasts at most about two display frames and the cursor's 5 ms; a key given
// this long gets a pass of its own, so the keyboard buffer never fills in the main loop.
constexpr int key_gap_ms = 40;
// The editor's steps of the session's start, its first load and its closing round, whose loads
// and saves are given time for a whole bank.
const testing_support::EditorSteps steps{{.key_ms = key_gap_ms, .file_ms = 500, .quit_ms = 0}};

// Every key of the keyboard but Esc (which always comes with n) and y (which only the end
// gives): letters both ways, digits, punctuation, function, cursor and keypad keys.
constexpr std::string_view any_keys[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "z", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "=",
    "+", ",", ".", "/", "#", "Enter", "Space", "Backspace", "Tab", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
    "F8", "F9", "F10", "F11", "F12", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End", "Ins",
    "Del", "KP0", "KP1", "KP2", "KP3", "KP4", "KP5", "KP6", "KP7", "KP8", "KP9", "KP+", "KP-", "KP*", "KP/",
    "KPEnter"};
constexpr std::string_view digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// What a question gets when it does not get a digit.
constexpr std::string_view odd_answers[] = {"a", "q", "Q", "n", "Enter", "Space", "F5", "Up", "KP+", "-", "/", ":"};
constexpr std::string_view name_chars[] = {"a", "b", "r", "z", "0", "1", "7", "_", "-", "."};
constexpr std::string_view buttons[] = {"left", "left", "left", "right", "right", "middle"};
constexpr std::string_view window_keys[] = {"i", "j", "k", "m"};
// Capitals and keys the layout screen ignores.
constexpr std::string_view layout_ignored[] = {"I", "J", "K", "M", "A", "5", "Enter", "F1", "F8", "-", "+", "Up"};
constexpr std::string_view after_layout[] = {"Space", "Enter", "x", "7", "F2"};
constexpr std::string_view capped_commands[] = {"u", "a", "s", "l", "e", "f", "c", "g", "v"};
constexpr std::string_view arrows[] = {"Up", "Down", "Left", "Right"};
constexpr std::string_view flip_answers[] = {"x", "X", "Y", "Y", "x", "q", "5", "Enter"};

class Generator {
public:
    Generator(std::uint32_t seed, long events, long checkpoint_every, std::string load_first)
        : chance_(seed), target_(events), checkpoint_every_(checkpoint_every), load_first_(std::move(load_first)) {}

    EditorSession run();

private:
    void key(std::string_view k, int gap = key_gap_ms) {
        out_.key(k);
        out_.wait(gap);
    }
    // Esc always comes with its answer, n: the quit question is then closed again whoever took
    // the Esc. Only the end of a session answers y.
    void escape_declined() { out_.key("Esc").key("n"); }
    void answer() { key(chance_.percent(85) ? chance_.pick(digits) : chance_.pick(odd_answers)); }
    std::string any_name();
    void move_anywhere() { out_.mouse(chance_.below(320), chance_.below(200), chance_.percent(20)); }

    void wander();
    void stroke(bool layout);
    void command();
    void animate();
    void file_command(std::string_view k);
    void layout_visit();
    void caps_burst();
    void back_to_main_loop();
    void checkpoint();

    Chance chance_;
    testing_support::Script out_;
    long target_;
    long checkpoint_every_;
    long next_checkpoint_ = 0;
    std::string load_first_;
    EditorSession session_;
};

std::string Generator::any_name() {
    // Mostly the session's own names, so that loads find what saves wrote; now and then a name
    // nobody saved, one longer than 8, or one with a Backspace in it.
    if (chance_.percent(75)) return chance_.pick(session_names);
    std::string name;
    const int n = chance_.between(1, 12);
    for (int i = 0; i < n; ++i) name += chance_.pick(name_chars);
    return name;
}

void Generator::wander() {
    const int moves = chance_.between(1, 6);
    for (int i = 0; i < moves; ++i) {
        move_anywhere();
        out_.wait(chance_.between(0, 30));
    }
}

// Press, a few moves near where it went down, release. Held buttons make the loop run without
// waiting, so strokes stay short; in the editor most of them go to the grid and the palette.
void Generator::stroke(bool layout) {
    const std::string_view button = chance_.pick(buttons);
    int x, y;
    const int where = chance_.below(100);
    if (layout || where < 30) {
        x = chance_.below(320);
        y = chance_.below(200);
    } else if (where < 80) {  // the zoomed grid
        x = chance_.between(48, 130);
        y = chance_.between(63, 146);
    } else {  // the palette strip
        x = chance_.between(0, 319);
        y = chance_.between(0, 25);
    }
    out_.mouse(x, y);
    out_.press(button);
    out_.wait(chance_.between(1, 20));
    const int moves = chance_.between(0, 6);
    for (int i = 0; i < moves; ++i) {
        x = std::clamp(x + chance_.between(-12, 12), 0, 319);
        y = std::clamp(y + chance_.between(-12, 12), 0, 199);
        out_.mouse(x, y);
        out_.wait(chance_.between(0, 5));
    }
    out_.release(button);
    out_.wait(key_gap_ms);
}

void Generator::animate() {
    key("a");
    const int start = chance_.percent(90) ? chance_.below(10) : -1;
    const int end = chance_.percent(90) ? chance_.below(10) : -1;
    const int speed = chance_.percent(85) ? chance_.between(1, 8) : (chance_.percent(50) ? 0 : 9);
    key(start < 0 ? chance_.pick(odd_answers) : digits[start]);
    key(end < 0 ? chance_.pick(odd_answers) : digits[end]);
    key(digits[speed]);
    // Let a pass or two go by; the key that stops the preview (or answers "Wrong Speed") is
    // Space, which the main loop ignores if nothing waits for it.
    int pass_ms = 0;
    if (start >= 0 && end >= start) pass_ms = (end - start + 1) * speed * 50;
    out_.wait(pass_ms * chance_.between(1, 2) + chance_.between(0, 200));
    key("Space", pass_ms + 100);
}

void Generator::file_command(std::string_view k) {
    key(k);
    const std::string name = any_name();
    out_.type(name);
    if (chance_.percent(10)) out_.key("Backspace");
    if (chance_.percent(8)) {
        escape_declined();  // abandons the prompt; the n then goes to the main loop
    } else {
        out_.key("Enter");
    }
    out_.wait(300);
}

void Generator::layout_visit() {
    key("F8", 100);
    const int steps = chance_.between(5, 60);
    for (int i = 0; i < steps; ++i) {
        const int what = chance_.below(100);
        if (what < 25) {
            wander();
        } else if (what < 50) {
            stroke(true);
        } else if (what < 70) {
            const std::string_view k = chance_.pick(window_keys);
            const int times = chance_.percent(20) ? chance_.between(10, 90) : chance_.between(1, 5);
            for (int t = 0; t < times; ++t) key(k);
        } else if (what < 85) {
            const std::string_view k = chance_.percent(50) ? "KP+" : "KP-";
            const int times = chance_.between(1, 15);
            for (int t = 0; t < times; ++t) key(k);
        } else if (what < 90) {
            key("a");  // the background animation
        } else {
            key(chance_.pick(layout_ignored));
        }
    }
    key(chance_.percent(70) ? "q" : "Q", 100);
    key(chance_.pick(after_layout), 150);
}

// Caps Lock on for a few letters: the editor must ignore the capitals they give.
void Generator::caps_burst() {
    key("CapsLock", 1);
    const int n = chance_.between(1, 4);
    for (int i = 0; i < n; ++i) key(chance_.pick(capped_commands));
    key("CapsLock", 1);
}

void Generator::command() {
    switch (chance_.below(24)) {
        case 0: escape_declined(); out_.wait(key_gap_ms); break;
        case 1: key("F1", 100); key("Space", 100); break;
        case 2: key("F2"); for (int i = 0; i < 4; ++i) answer(); break;
        case 3: key("F5"); answer(); break;
        case 4: {
            const int n = chance_.between(1, 4);
            const std::string_view arrow = chance_.pick(arrows);
            for (int i = 0; i < n; ++i) key(arrow);
            break;
        }
        case 5: key("u"); break;
        case 6: animate(); break;
        case 7: key("g"); break;
        case 8: layout_visit(); break;
        case 9: key("c"); answer(); answer(); break;
        case 10: key("e"); break;
        case 11: key("f"); key(chance_.pick(flip_answers)); break;
        case 12: key("PgUp"); break;
        case 13: key("PgDn"); break;
        case 14: key("v", 100); key("Space", 100); break;
        case 15: file_command("s"); break;
        case 16: file_command("l"); break;
        case 17: case 18: key("KP-"); break;
        case 19: case 20: key("KP+"); break;
        case 21: caps_burst(); break;
        default: key(chance_.pick(any_keys)); break;
    }
}

// From wherever the editor is (the layout screen, a question, the help screen, a preview, the
// file prompt, the quit question with a lost n) back to its main loop: q leaves the layout screen
// or answers what waits, Space passes "Press Any Key", Esc leaves a prompt, n closes the question.
// The layout loop takes one key a pass, and with the background animation on a pass lasts up to
// 220 x 5 ms: keys sent faster fill the keyboard buffer and the next ones are lost (as on the
// real machine). So the buffer is given time to empty first; from then on the order of the keys
// is all that counts.
void Generator::back_to_main_loop() {
    out_.wait(17000);
    out_.mouse(319, 199);  // the cursor away from the status lines, at the screen's far corner
    key("q", 100);
    key("Space", 100);
    escape_declined();
    out_.wait(4500);  // a preview pass at its slowest has ended
}

void Generator::checkpoint() {
    back_to_main_loop();
    const std::string name = "cp" + std::to_string(session_.checkpoints.size()) + ".bin";
    out_.dump(name);
    session_.checkpoints.push_back(name);
}

EditorSession Generator::run() {
    out_.comment("a random session of the editor");
    out_.then(steps.start());
    if (!load_first_.empty()) out_.then(steps.load(load_first_));
    next_checkpoint_ = checkpoint_every_;
    while (out_.events() < target_) {
        const int what = chance_.below(100);
        if (what < 25)
            wander();
        else if (what < 45)
            stroke(false);
        else if (what < 85)
            command();
        else
            key(chance_.pick(any_keys));
        if (out_.events() >= next_checkpoint_) {
            checkpoint();
            next_checkpoint_ = out_.events() + checkpoint_every_;
        }
    }
    // The closing round: save, load what was saved, save again; both saves must be the same.
    back_to_main_loop();
    out_.then(steps.save_as(session_.saved) + steps.load(session_.saved) + steps.save_as(session_.saved_again));
    out_.dump(session_.end_dump);
    out_.then(steps.quit());
    session_.script = out_.text();
    session_.events = out_.events();
    return session_;
}

}  // namespace

EditorSession editor_session(std::uint32_t seed, long events, long checkpoint_every, const std::string& load_first) {
    return Generator(seed, events, checkpoint_every, load_first).run();
}

}  // namespace soak
