#pragma once
// The objects, and the layout map, as a C header: C89 that a DOS compiler of the editor's time
// takes as well as one of today (no line past 100 characters, no array past 64 KB, 16-bit
// `short` map cells).

#include <optional>
#include <string>

#include "bank_files.h"
#include "layout_map.h"

namespace pixsheet {

struct CSourceSpec {
    std::string prefix;           // of every name in it: PREFIX_objects, PREFIX_OBJECTS
    std::string source;           // the bank file's name, for the opening comment
    const Bank* bank = nullptr;
    const LayoutMap* map = nullptr;  // none: no map in it
    std::optional<int> transparent;
};

// The header's own name as a C name: letters, digits and '_' kept, anything else '_', and
// "h_" in front of one that would not start with a letter.
std::string c_name(const std::string& header_stem);

std::string c_header(const CSourceSpec& request);

}  // namespace pixsheet
