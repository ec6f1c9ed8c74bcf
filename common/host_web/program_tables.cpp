// Prints the keys a program's screens take (dos::key_screens) as an ES module for the page that
// shows them to a finger: the web build links it with each program's core and runs it under node
// into site/PROGRAM_tables.js. Each key as the scripts name it, its place for the web host, and
// its meaning: the program's own, or else what the help screen says of it. And the characters a
// line of input takes, by the key that types each.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos.h"
#include "host_kit/keymap.h"
#include "pc/keys.h"
#include "text/text.h"

namespace {

struct Resolved {
    pc::Key key;
    bool shift;
};

// The key that gives `word` (BIOS function 00h), or for a character alone, the key that types it.
std::optional<Resolved> resolve(std::uint16_t word) {
    if (word >> 8 == 0) {
        const auto named = pc::key_from_char(static_cast<char>(word));
        if (!named) return std::nullopt;
        return Resolved{named->key, named->shift};
    }
    for (const bool shift : {false, true}) {
        for (int k = 0; k <= static_cast<int>(pc::Key::kp_enter); ++k) {
            const auto key = static_cast<pc::Key>(k);
            const auto stored = pc::stored_word(key, {.shift = shift});
            if (stored && pc::function00_word(*stored) == word) return Resolved{key, shift};
        }
    }
    return std::nullopt;
}

// The key's place as the page reports it (KeyboardEvent.code's usage).
unsigned usage_of(pc::Key key) {
    for (const host_kit::KeyPosition& p : host_kit::key_positions())
        if (p.key == key && !p.code.empty()) return p.usage;
    return 0;
}

struct HelpLine {
    std::string key;      // as the help screen writes it: "C", "+", "PgUp", "ArrowKeys"
    std::string meaning;  // up to a tab or the line's end
};

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

std::vector<HelpLine> help_lines() {
    std::vector<HelpLine> lines;
    // "   -       - Move Backward One Object \r\n": the key, blanks, a dash, the meaning.
    for (const std::string_view line : help_screen_lines()) {
        const auto key_at = line.find_first_not_of(' ');
        const auto key_end = line.find(' ', key_at);
        const auto dash = line.find("- ", key_end);
        if (key_at == std::string_view::npos || dash == std::string_view::npos) continue;
        const std::string_view rest = line.substr(dash + 2);
        lines.push_back({std::string(line.substr(key_at, key_end - key_at)), trimmed(rest.substr(0, rest.find('\t')))});
    }
    return lines;
}

// What the help screen says of the key that gives `word`. It shows letters as capitals and the
// keypad's + and - without the keypad, and calls the four cursor keys "ArrowKeys".
std::string help_meaning(std::uint16_t word, const std::vector<HelpLine>& help) {
    const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (const HelpLine& h : help) {
        if (h.key.size() == 1) {
            if (lower(static_cast<unsigned char>(h.key[0])) == (word & 0xFFu)) return h.meaning;
            continue;
        }
        std::vector<pc::Key> keys;
        if (h.key == "ArrowKeys") {
            keys = {pc::Key::up, pc::Key::down, pc::Key::left, pc::Key::right};
        } else if (const auto named = pc::key_from_name(h.key)) {
            keys = {named->key};
        }
        for (const pc::Key k : keys) {
            const auto stored = pc::stored_word(k, {});
            if (stored && pc::function00_word(*stored) == word) return h.meaning;
        }
    }
    return {};
}

void print_string(std::string_view s) {
    std::printf("'");
    for (const char c : s) {
        if (c == '\'' || c == '\\') std::printf("\\");
        std::printf("%c", c);
    }
    std::printf("'");
}

bool print_screens() {
    const std::vector<HelpLine> help = help_lines();
    std::printf("// The program's screens in the web host's order: each key [its name in the scripts, its place, what\n");
    std::printf("// it does (null: nothing said), Shift], in groups; the parts of the picture a finger works in.\n");
    std::printf("export const screens = [\n");
    for (const dos::KeyScreen& screen : dos::key_screens()) {
        std::printf("  { name: ");
        print_string(screen.name);
        std::printf(", anyKey: %s, groups: [\n", screen.any_key ? "true" : "false");
        for (const dos::ShownKeys& group : screen.groups) {
            std::printf("    { title: ");
            print_string(group.title);
            std::printf(", keys: [\n");
            for (const dos::ShownKey& shown : group.keys) {
                const auto key = resolve(shown.word);
                if (!key) {
                    std::fprintf(stderr, "program_tables: screen %s: no key gives the word %04X\n", screen.name, shown.word);
                    return false;
                }
                const std::string meaning = shown.meaning ? std::string(shown.meaning) : help_meaning(shown.word, help);
                std::printf("      [");
                print_string(pc::script_name(key->key, key->shift).name);
                std::printf(", %u, ", usage_of(key->key));
                if (meaning.empty())
                    std::printf("null");
                else
                    print_string(meaning);
                std::printf("%s],\n", key->shift ? ", true" : "");
            }
            std::printf("    ] },\n");
        }
        std::printf("  ], cells: [");
        for (const dos::PictureCells& c : screen.cells) {
            std::printf("\n    { name: ");
            print_string(c.name);
            std::printf(", column: %d, line: %d, pitch: %d, columns: %d, rows: %d },", c.column, c.line, c.pitch, c.columns,
                        c.rows);
        }
        std::printf("%s] },\n", screen.cells.empty() ? "" : "\n  ");
    }
    std::printf("];\n\n");
    return true;
}

void print_typing() {
    std::printf("// The characters a line takes: [the place of the key that types it, Shift].\n");
    std::printf("export const typing = {");
    const char* sep = "\n  ";
    for (char c = 0x20; c < 0x7F; ++c) {
        const auto named = pc::key_from_char(c);
        if (!named) continue;
        std::printf("%s", sep);
        print_string(std::string_view(&c, 1));
        std::printf(": [%u, %d]", usage_of(named->key), named->shift ? 1 : 0);
        sep = c % 8 == 7 ? ",\n  " : ", ";
    }
    std::printf(",\n};\n");
}

}  // namespace

int main() {
    std::printf("// Printed by the web build (program_tables.cpp) from the program's dos::key_screens, its help\n");
    std::printf("// screen and the PC's keys: change them there.\n\n");
    if (!print_screens()) return 1;
    print_typing();
    return 0;
}
