/*
 * Checks how a key remap list is split into HOST:PC pairs, and which message a bad list gives. The
 * parser is handed two callbacks, one that says whether the host has a key and one that compares
 * host names, so a small fake keyboard stands in for a real one here. One table holds lists that
 * parse, with their pairs in order; the other holds lists that are refused whole, each with its
 * exact error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host_kit/key_remap.h"

using pc::Key;

namespace {

// A host that names its keys as SDL does: one character, or a word, in any case.
bool lower_equal(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters of b
    // as a has. The casts keep negative char values away from std::tolower, where they are
    // undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool host_has(std::string_view name) {
    // One character is enough to be a key, which lets the separators themselves be host names; an
    // empty name falls through to false.
    if (name.size() == 1) return true;
    for (const char* known : {"F9", "F10", "Keypad +", "Right Ctrl", "Space"})
        if (lower_equal(name, known)) return true;
    return false;
}

host_kit::KeyRemapList parse(std::string_view list) { return host_kit::parse_key_remaps(list, host_has, lower_equal); }

struct Pair {
    const char* host;
    Key key;
    bool shift;
};

struct GoodCase {
    const char* list;
    std::vector<Pair> pairs;
};

struct BadCase {
    const char* list;
    const char* error;
};

}  // namespace

TEST(KeyRemap, GoodListsGiveTheirPairsInOrder) {
    // In "=:,,-::" the comma after the first colon opens the PC side, so it is the key; the second
    // comma ends the pair. In "-::" the last colon is likewise the key, the semicolon's with
    // Shift.
    const GoodCase cases[] = {
        {"", {}},
        {"  ", {}},
        {"=:KP+,-:KP-", {{"=", Key::kp_plus, false}, {"-", Key::kp_minus, false}}},
        {" = : KP+ , - : KP- ", {{"=", Key::kp_plus, false}, {"-", Key::kp_minus, false}}},
        {"F9:PgUp,F10:PgDn", {{"F9", Key::page_up, false}, {"F10", Key::page_down, false}}},
        {"Right Ctrl:Esc", {{"Right Ctrl", Key::escape, false}}},
        // The separators as keys: the first character of each side is always that side's.
        {",:KP-", {{",", Key::kp_minus, false}}},
        {"::KP+", {{":", Key::kp_plus, false}}},
        {"=:,,-::", {{"=", Key::comma, false}, {"-", Key::semicolon, true}}},
        {"q:A", {{"q", Key::a, true}}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.list);
        const host_kit::KeyRemapList got = parse(c.list);
        EXPECT_EQ(got.error, "");
        ASSERT_EQ(got.pairs.size(), c.pairs.size());
        for (std::size_t i = 0; i < c.pairs.size(); ++i) {
            EXPECT_EQ(got.pairs[i].host, c.pairs[i].host);
            EXPECT_EQ(got.pairs[i].key.key, c.pairs[i].key);
            EXPECT_EQ(got.pairs[i].key.shift, c.pairs[i].shift);
        }
    }
}

TEST(KeyRemap, ABadListNamesItsFirstBadPairAndGivesNone) {
    // A trailing comma opens one more, empty pair, although a wholly empty list is good. Host
    // names match in any case, so f9 repeats F9, while PC names do not: kp+ is refused.
    const BadCase cases[] = {
        {"=KP+", "PIXANE_KEYS: \"=KP+\": not a HOST:PC pair"},
        {"=:KP+,-", "PIXANE_KEYS: \"-\": not a HOST:PC pair"},
        {"=:KP+,", "PIXANE_KEYS: \"\": not a HOST:PC pair"},
        {"=:KP+,,-:KP-", "PIXANE_KEYS: \",-:KP-\": no key \",-\" on this keyboard"},  // a comma key, then "-"
        {"=:", "PIXANE_KEYS: \"=:\": not a HOST:PC pair"},
        {":", "PIXANE_KEYS: \":\": not a HOST:PC pair"},
        {"=:KP9x,-:KP-", "PIXANE_KEYS: \"=:KP9x\": no PC key \"KP9x\""},
        {"=:kp+", "PIXANE_KEYS: \"=:kp+\": no PC key \"kp+\""},
        {"Hyper:KP+", "PIXANE_KEYS: \"Hyper:KP+\": no key \"Hyper\" on this keyboard"},
        {"F9:KP+,f9:KP-", "PIXANE_KEYS: \"f9:KP-\": \"f9\" is given twice"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.list);
        const host_kit::KeyRemapList got = parse(c.list);
        EXPECT_EQ(got.error, c.error);
        // Holds even when an earlier pair was good, as in "=:KP+,-".
        EXPECT_TRUE(got.pairs.empty());
    }
}
