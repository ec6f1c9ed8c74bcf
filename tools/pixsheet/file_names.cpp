/*
 * Lower-cases a path's last extension, dot included; a name without one gives an empty string.
 */
#include "file_names.h"

#include <algorithm>
#include <cctype>

namespace pixsheet {

std::string lower_extension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace pixsheet
