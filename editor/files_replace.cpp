// Putting the files of a save in place. DOS's save emptied each file as it opened it, so a full
// disk or a read-only file halfway through cost the user the earlier files of that name. Here
// every file is written to a temporary beside it, and the temporaries take the real names only
// once all of them are written and closed.
#include <cerrno>
#include <filesystem>

#include "files.h"

namespace {
constexpr int temp_attempts = 100;
}

bool open_replacement(replacement& file) {
    // The file of that name must be one the editor could have written (no directory, not
    // read-only), as the DOS open in "wb" mode required; opening it for update changes nothing.
    std::error_code error;
    if (std::filesystem::exists(file.name, error)) {
        if (std::filesystem::is_directory(file.name, error)) return false;
        std::FILE* existing = std::fopen(file.name.c_str(), "r+b");
        if (existing == nullptr) return false;
        std::fclose(existing);
    }
    for (int n = 0; n < temp_attempts; ++n) {
        std::string temp = file.name + "." + std::to_string(n) + ".tmp";
        errno = 0;
        // "x": never take over a file that is already there.
        file.stream = std::fopen(temp.c_str(), "wbx");
        if (file.stream != nullptr) {
            file.temp = std::move(temp);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool write_replacement(replacement& file, std::span<const std::uint8_t> bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file.stream) == bytes.size() && std::fflush(file.stream) == 0;
}

bool close_replacement(replacement& file) {
    const bool closed = std::fclose(file.stream) == 0;
    file.stream = nullptr;
    return closed;
}

bool commit_replacement(replacement& file) {
    if (std::rename(file.temp.c_str(), file.name.c_str()) != 0) return false;
    file.temp.clear();
    return true;
}

void discard_replacement(replacement& file) {
    if (file.stream != nullptr) {
        std::fclose(file.stream);
        file.stream = nullptr;
    }
    if (!file.temp.empty()) {
        std::remove(file.temp.c_str());
        file.temp.clear();
    }
}
