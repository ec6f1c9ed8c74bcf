#pragma once
// PIXANE_KEYS: keys of the host's keyboard given to the program as other PC keys, for keyboards
// that lack some (a laptop without a keypad steps objects with '=:KP+,-:KP-'). A list of
// HOST:PC pairs, comma-separated: HOST a key as the host names it, PC a key as the scripts do
// (pc::key_from_name). The first character of either side always belongs to it, so ',' and ':'
// can be keys too (',:KP-'); blanks around a pair or either side are left out.

#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace host_kit {

struct KeyRemap {
    std::string host;  // the host's name of the key, as written in the list
    pc::NamedKey key;  // the key the program gets, with the Shift its name asks for
};

struct KeyRemapList {
    std::vector<KeyRemap> pairs;
    std::string error;  // empty when the list is good; otherwise one line naming the bad pair
};

// Reads the list. `host_key` tells whether the host has a key of that name, `same_key` whether
// two names are one key (the host's names may have several spellings, "a" and "A").
KeyRemapList parse_key_remaps(std::string_view list, bool (*host_key)(std::string_view),
                              bool (*same_key)(std::string_view, std::string_view));

}  // namespace host_kit
