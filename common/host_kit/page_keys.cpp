/*
 * Turns the page's key list into remap pairs and looks pressed keys up in them. A name is read
 * first as a single UTF-8 character and only then as a place in the key table, and the list parser
 * uses that same reading to accept names and to find two that mean one key.
 */
#include "host_kit/page_keys.h"

#include "host_kit/key_remap.h"
#include "host_kit/keymap.h"

namespace host_kit {

namespace {

// The one character `s` is in UTF-8, or 0 when it is more or less than one.
char32_t one_character(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = static_cast<unsigned char>(s[0]);
    // The lead byte gives the length, and 0 marks a byte that cannot start a character. For C3 A9
    // the length is 2, the mask 0x1F leaves 3, and the second byte adds 0x29, giving U+00E9.
    const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || s.size() != length) return 0;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next >> 6) != 0x2) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

}  // namespace

std::optional<PageKey> page_key_named(std::string_view name) {
    if (const char32_t c = one_character(name)) {
        // The page tells a letter key by the small letter it prints.
        return PageKey{.printed = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c};
    }
    for (const KeyPosition& p : key_positions())
        if (!p.code.empty() && p.code == name) return PageKey{.usage = p.usage};
    return std::nullopt;
}

bool page_remaps_from_list(std::string_view list, PageRemaps& remaps, std::string& error) {
    const KeyRemapList parsed = parse_key_remaps(
        list, [](std::string_view name) { return page_key_named(name).has_value(); },
        [](std::string_view a, std::string_view b) { return page_key_named(a) == page_key_named(b); });
    remaps.clear();
    if (!parsed.error.empty()) {
        error = parsed.error;
        return false;
    }
    for (const KeyRemap& r : parsed.pairs) remaps.push_back({*page_key_named(r.host), r.key});
    return true;
}

std::optional<pc::NamedKey> page_remap(const PageRemaps& remaps, std::uint16_t usage, char32_t printed) {
    for (const PageRemap& r : remaps) {
        // An entry with a character ignores the place. One without needs a nonzero usage, so a key
        // of unknown place matches none. The first match in list order wins.
        const bool same = r.host.printed != 0 ? r.host.printed == printed : usage != 0 && r.host.usage == usage;
        if (same) return r.key;
    }
    return std::nullopt;
}

}  // namespace host_kit
