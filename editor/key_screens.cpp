// The editor's screens as a page shows their keys to a finger (dos::key_screens), and which one
// stands: the banner and the screens any key leaves, the main loop, what the command it runs
// asks (the key table says), the layout screen.
#include <algorithm>
#include <array>
#include <vector>

#include "pixane.h"

namespace {

constexpr std::uint16_t esc = 0x011B;

// What every key leaves: the banner, the help, the view of all objects, the layout screen's
// last key.
constexpr dos::ShownKey any_key[] = {{' '}};
constexpr dos::ShownKeys any_key_groups[] = {{"Any key", any_key}};

// Keypad - and +: the main loop's and the layout screen's steps through the objects.
constexpr dos::ShownKey step_keys[] = {{0x4A2D}, {0x4E2B}};

// The main loop's key table but for the steps, in its order, meant as the help screen says; it
// says nothing of Esc (its Q quits nothing).
std::span<const dos::ShownKey> command_keys() {
    static const std::vector<dos::ShownKey> keys = [] {
        std::vector<dos::ShownKey> out;
        for (const std::uint16_t word : key_table_words())
            if (std::none_of(std::begin(step_keys), std::end(step_keys), [&](const dos::ShownKey& k) { return k.word == word; }))
                out.push_back({word, word == esc ? "Quit (asks first)" : nullptr});
        return out;
    }();
    return keys;
}

// The layout screen's loop takes its letters by the character alone (and Q like q), the keypad's
// steps and a by both codes.
constexpr dos::ShownKey layout_keys[] = {
    {'i', "Window up"}, {'m', "Window down"}, {'j', "Window left"}, {'k', "Window right"},
    {0x1E61, "Animate objects 35 to 37"}, {'q', "Exit"},
};
constexpr dos::ShownKeys layout_groups[] = {{"Objects", step_keys}, {"Layout", layout_keys}};

// The questions, each answered by one key; Esc answers none of them, and so ends the command.
constexpr dos::ShownKey quit_answers[] = {{quit_yes, "Exit"}, {quit_no, "Go on"}};
constexpr dos::ShownKeys quit_groups[] = {{"Are You Sure?", quit_answers}};

constexpr auto digit_answers = [] {
    std::array<dos::ShownKey, 11> keys{};
    for (int d = 0; d < 10; ++d) keys[d] = {static_cast<std::uint16_t>('0' + d)};
    keys[10] = {esc, "None: the command ends"};
    return keys;
}();
constexpr dos::ShownKeys digit_groups[] = {{"Answer", digit_answers}};

constexpr dos::ShownKey flip_answers[] = {{'x', "Left to right"}, {'y', "Top to bottom"}, {esc, "No flip"}};
constexpr dos::ShownKeys flip_groups[] = {{"Flip", flip_answers}};

// The file name is typed on the device's own keyboard; these end the line.
constexpr dos::ShownKey name_keys[] = {{0x1C0D, "Done"}, {0x0E08, "Rub out"}, {esc, "Give up"}};
constexpr dos::ShownKeys name_groups[] = {{"File name", name_keys}};

// Where a finger paints and picks on the main screen: the zoomed grid and the palette strip.
constexpr dos::PictureCells command_cells[] = {
    {"grid", screen_map::grid_column, screen_map::grid_line, screen_map::cell_pitch, 16, 16},
    {"colours", screen_map::strip_column, screen_map::strip_line, screen_map::cell_pitch, screen_map::strip_row, 5},
};

// In the order of key_screens().
enum screen_index : std::size_t { on_any_key, on_commands, on_layout, on_quit, on_digits, on_flip, on_name };

}  // namespace

std::span<const dos::KeyScreen> dos::key_screens() {
    static const dos::ShownKeys command_groups[] = {{"Objects", step_keys}, {"Commands", command_keys()}};
    static const dos::KeyScreen screens[] = {
        {"any key", any_key_groups, true},
        {"commands", command_groups, false, command_cells},
        {"layout", layout_groups},
        {"quit", quit_groups},
        {"digits", digit_groups},
        {"flip", flip_groups},
        {"name", name_groups},
    };
    return screens;
}

std::size_t key_screen_now() {
    // The layout screen's loop reads lc afresh at every pass; once it has read q it waits for the
    // key that returns.
    if (layout == 1) return lc == 'q' || lc == 'Q' ? on_any_key : on_layout;
    switch (asking) {
        case Asks::nothing: return on_commands;
        case Asks::any_key: return on_any_key;
        case Asks::quit: return on_quit;
        case Asks::digits: return on_digits;
        case Asks::flip: return on_flip;
        case Asks::name: return on_name;
    }
    return on_commands;
}
