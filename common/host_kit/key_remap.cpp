/*
 * Reads the list from left to right in one pass, cutting out a pair at a time. A pair must pass
 * the checks on its form, host name, PC name and repetition before it is kept. The first failure
 * drops the pairs already read, so the result holds either pairs or an error, or neither for a
 * blank list.
 */
#include "host_kit/key_remap.h"

namespace host_kit {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The part of `s` from `at` up to the next `stop`, never less than one character.
std::string_view field(std::string_view s, std::size_t at, char stop) {
    if (at >= s.size()) return {};
    // The search starts one past `at`, so a stop character in first place counts as content: in
    // ",:KP-" the host part is ",".
    std::size_t end = s.find(stop, at + 1);
    if (end == std::string_view::npos) end = s.size();
    return s.substr(at, end - at);
}

std::size_t skip_blanks(std::string_view s, std::size_t at) {
    while (at < s.size() && s[at] == ' ') ++at;
    return at;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

KeyRemapList parse_key_remaps(std::string_view list, bool (*host_key)(std::string_view),
                              bool (*same_key)(std::string_view, std::string_view)) {
    KeyRemapList out;
    if (trimmed(list).empty()) return out;
    for (std::size_t at = 0;;) {
        const std::size_t start = skip_blanks(list, at);
        const std::string_view host_part = field(list, start, ':');
        const std::size_t colon = start + host_part.size();
        const std::size_t pc_at = colon < list.size() ? skip_blanks(list, colon + 1) : list.size();
        const std::string_view pc_part = field(list, pc_at, ',');
        // Without a colon host_part runs to the list's end, so the comma is sought again: "a,b" is
        // reported as "a".
        const std::size_t end = colon < list.size() ? pc_at + pc_part.size() : start + field(list, start, ',').size();
        const std::string_view host = trimmed(host_part), pc_name = trimmed(pc_part);
        const auto fail = [&](const std::string& why) {
            out.pairs.clear();
            out.error = "PIXANE_KEYS: " + quoted(trimmed(list.substr(start, end - start))) + ": " + why;
            return out;
        };
        if (colon >= list.size() || host.empty() || pc_name.empty()) return fail("not a HOST:PC pair");
        if (!host_key(host)) return fail("no key " + quoted(host) + " on this keyboard");
        const std::optional<pc::NamedKey> key = pc::key_from_name(pc_name);
        if (!key) return fail("no PC key " + quoted(pc_name));
        for (const KeyRemap& earlier : out.pairs)
            if (same_key(earlier.host, host)) return fail(quoted(host) + " is given twice");
        out.pairs.push_back({std::string(host), *key});
        // A comma at the very end leads to one more, empty pair, which fails.
        if (end >= list.size()) return out;
        at = end + 1;  // past the comma
    }
}

}  // namespace host_kit
