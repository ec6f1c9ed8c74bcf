// Prints the tables the page's script shares with the web host as an ES module (the web build
// runs it under node into site/host_tables.js), so that each lives once, here in C++: the keys'
// places by KeyboardEvent.code, the host's own keys, and the event records' kinds and bits.
#include <cstdio>

#include "host_kit/host_keys.h"
#include "host_kit/keymap.h"
#include "host_web/page_events.h"

namespace {

// Builds an object literal from the key positions. sep opens the first entry with a bare newline
// and each later one with a comma, and the comma before the closing brace is legal in JavaScript.
void print_usages() {
    std::printf("// KeyboardEvent.code to the key's USB HID usage, the place the host's key table goes by.\n");
    std::printf("export const usages = {");
    const char* sep = "\n  ";
    for (const host_kit::KeyPosition& p : host_kit::key_positions()) {
        // A position without a code would print an entry with no property name, which is a syntax
        // error.
        if (p.code.empty()) continue;
        // The code is a string_view, so its length goes along as the precision: printf must not
        // count on a terminating zero.
        std::printf("%s%.*s: %u", sep, static_cast<int>(p.code.size()), p.code.data(), p.usage);
        sep = ",\n  ";
    }
    std::printf(",\n};\n\n");
}

// Each cell is asked of host_key() instead of being copied from the row, so the printed table
// follows that function's own decisions.
void print_host_keys() {
    std::printf("// The host's own keys by usage: what each is with [nothing, Shift, Alt, Shift+Alt] held\n");
    std::printf("// (null: the program's key); the web host decides the same way.\n");
    std::printf("export const hostKeys = {");
    const char* sep = "\n  ";
    // Above every 16-bit usage, so the first row is not taken for a repeat.
    unsigned last = 0x10000;
    for (const host_kit::HostKeyRow& row : host_kit::host_key_table) {
        // Rows are compared with the one before only: rows of one usage must stand together, or
        // its entry is printed twice.
        if (row.usage == last) continue;
        last = row.usage;
        std::printf("%s%u: [", sep, row.usage);
        // Bit 0 is Shift and bit 1 is Alt, so held = 2 fills the third place, Alt alone.
        for (int held = 0; held < 4; ++held) {
            const auto key = host_kit::host_key(row.usage, (held & 1) != 0, (held & 2) != 0);
            std::printf("%s", held ? ", " : "");
            // The name is found by the enum's value, so host_key_names must keep the order of
            // HostKey.
            if (key)
                std::printf("'%s'", host_kit::host_key_names[static_cast<int>(*key)]);
            else
                std::printf("null");
        }
        std::printf("]");
        sep = ",\n  ";
    }
    std::printf(",\n};\n\n");
}

void print_events() {
    using namespace web;
    std::printf("// The records the page hands the web host (host_web/page_events.h): a kind and five numbers.\n");
    // Names and values pair up by position alone: a new kind needs its place in both lists.
    std::printf("export const events = { keyDown: %d, keyUp: %d, mouse: %d, focusLost: %d, screenshot: %d, capture: %d, "
                "keys: %d, recordStop: %d, leave: %d, hidden: %d };\n",
                page_event::key_down, page_event::key_up, page_event::mouse, page_event::focus_lost,
                page_event::screenshot, page_event::capture, page_event::keys, page_event::record_stop,
                page_event::leave, page_event::hidden);
    std::printf("export const eventInts = %d;\n", page_event_ints);
    std::printf("// The modifier bits of a key record.\n");
    std::printf("export const keyMods = { shift: %d, capsLock: %d, numLock: %d, ctrl: %d, alt: %d, meta: %d };\n",
                key_mod::shift, key_mod::caps_lock, key_mod::num_lock, key_mod::ctrl, key_mod::alt, key_mod::meta);
}

}  // namespace

int main() {
    std::printf("// Printed by the web build from common/host_kit and common/host_web (page_tables.cpp): change them there.\n\n");
    print_usages();
    print_host_keys();
    print_events();
    return 0;
}
