#include "host_kit/host_keys.h"

#include "host_kit/keymap.h"

namespace host_kit {

namespace {

// Ctrl, Alt and the system key, left and right: given as another key by PIXANE_KEYS, such a key
// holds its own modifier down while it is pressed.
constexpr bool is_chord_modifier(std::uint16_t usage) {
    return usage == 0xE0 || usage == 0xE2 || usage == 0xE3 || usage == 0xE4 || usage == 0xE6 || usage == 0xE7;
}

}  // namespace

std::optional<HostKey> host_key(std::uint16_t usage, bool shift, bool alt) {
    for (const HostKeyRow& row : host_key_table)
        if (row.usage == usage && (shift || !row.with_shift) && (alt || !row.with_alt)) return row.key;
    return std::nullopt;
}

KeyAction key_action(const KeyEvent& e) {
    KeyAction a;
    a.shift = e.mods.shift;
    const bool chorded = (e.mods.ctrl || e.mods.alt || e.mods.gui) && !is_chord_modifier(e.usage);
    if (e.remap && !chorded) {
        a.kind = KeyAction::Kind::program;
        a.key = e.remap->key;
        a.shift_forced = e.remap->shift;
        a.shift = a.shift || a.shift_forced;
        return a;
    }
    if (const auto host = host_key(e.usage, e.mods.shift, e.mods.alt)) {
        a.kind = KeyAction::Kind::host;
        a.host = *host;
        return a;
    }
    // The PC's keyboard words here are those without Ctrl and Alt; the programs know no others.
    if (e.mods.ctrl || e.mods.alt || e.mods.gui) return a;
    const std::optional<pc::Key> key = translate_key(e.usage, e.printed);
    if (!key) return a;
    a.kind = KeyAction::Kind::program;
    a.key = *key;
    return a;
}

std::optional<pc::Key> program_key(const KeyEvent& e) {
    if (e.remap) return e.remap->key;
    return translate_key(e.usage, e.printed);
}

}  // namespace host_kit
