#pragma once
// PIXANE_KEYS's list in the browser (?keys= or the page's own setting): the same HOST:PC pairs,
// read by the same code (key_remap.h), with HOST a key as the page names it: the character the
// layout prints on it ("=", "-", ",", "a"; a letter in either case), or its place as the
// browsers name it (KeyboardEvent.code: "F9", "NumpadAdd", "ControlRight", "Enter").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace host_kit {

// A key of the page's keyboard: by the character printed on it, or (printed 0) by its place.
struct PageKey {
    char32_t printed = 0;
    std::uint16_t usage = 0;
    friend bool operator==(const PageKey&, const PageKey&) = default;
};

// The key of that name, or nothing.
std::optional<PageKey> page_key_named(std::string_view name);

struct PageRemap {
    PageKey host;
    pc::NamedKey key;
};
using PageRemaps = std::vector<PageRemap>;

// The list read; false with the line for the user in `error` (as the window's: `PIXANE_KEYS:
// "PAIR": why`), and no pairs.
bool page_remaps_from_list(std::string_view list, PageRemaps& remaps, std::string& error);

// The key the list gives in place of the key at `usage` printing `printed`, if any.
std::optional<pc::NamedKey> page_remap(const PageRemaps& remaps, std::uint16_t usage, char32_t printed);

}  // namespace host_kit
