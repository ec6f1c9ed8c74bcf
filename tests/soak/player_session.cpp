#include "player_session.h"

#include <string_view>

#include "chance.h"
#include "support/script.h"

namespace soak {

namespace {

// Any key the DOS console sees: at the players' prompts Esc and y are keys like the others.
// F11 and F12 are not among them: the BIOS call the console uses drops them, so they go with
// the noise, where they must end nothing.
constexpr std::string_view any_keys[] = {"a", "y", "n", "q", "Y", "N", "Q", "0", "9", " ", "Enter", "Esc",
                                         "Space", "Backspace", "Tab", "F1", "F8", "F10", "Up", "PgDn",
                                         "Home", "Del", "KP5", "KP+", "KP-", "KPEnter", "-", "#"};
constexpr std::string_view buttons[] = {"left", "right", "middle"};

void noise(Chance& chance, testing_support::Script& out, int events) {
    for (int i = 0; i < events; ++i) {
        const int what = chance.below(10);
        if (what == 0) {
            out.key(chance.percent(50) ? "F11" : "F12");
        } else if (what < 6) {
            out.mouse(chance.below(320), chance.below(200), chance.percent(30));
        } else {
            const std::string_view b = chance.pick(buttons);
            out.press(b);
            out.wait(chance.between(0, 50));
            out.release(b);
        }
        out.wait(chance.between(0, 40));
    }
}

void any_key(Chance& chance, testing_support::Script& out) {
    const std::string_view k = chance.pick(any_keys);
    out.key(k == " " ? "Space" : k);
}

}  // namespace

PlayerSession anim_session(std::uint32_t seed) {
    Chance chance(seed);
    testing_support::Script out;
    PlayerSession session;
    noise(chance, out, chance.between(5, 200));
    out.wait(chance.between(1, 3000));
    out.dump(session.picture);
    any_key(chance, out);
    // Whatever comes after the ending key finds the program gone, or waiting in the buffer.
    for (int i = chance.below(4); i > 0; --i) any_key(chance, out);
    session.script = out.text();
    session.events = out.events();
    return session;
}

PlayerSession num_session(std::uint32_t seed) {
    Chance chance(seed);
    testing_support::Script out;
    PlayerSession session;
    noise(chance, out, chance.between(5, 100));
    any_key(chance, out);  // starts the count
    // The count takes 280 steps of a little over 40 ms; keys pressed meanwhile wait in the buffer.
    int counted_ms = 0;
    for (int i = chance.percent(30) ? chance.between(1, 3) : 0; i > 0; --i) {
        const int gap = chance.between(0, 3000);
        out.wait(gap);
        counted_ms += gap;
        any_key(chance, out);
    }
    noise(chance, out, chance.between(0, 20));
    if (counted_ms < 16000) out.wait(16000 - counted_ms);  // "a little over" 11.2 s
    out.dump(session.picture);
    any_key(chance, out);
    session.script = out.text();
    session.events = out.events();
    return session;
}

}  // namespace soak
