// The rescue set. Told to stop from outside (a logout, a kill, Ctrl+C in the terminal) or hit by
// a fault it cannot go on from, the editor has no one to ask: it keeps the bank and the map
// under a name of its own, rescue1 to rescue9, in the current directory, through the save of s,
// so that l loads them like any other set. A set that is already there is never replaced.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "files.h"
#include "pixane.h"

std::int16_t wcshown = 0;
std::int16_t boxup = 0;

namespace {

constexpr int rescue_sets = 9;
constexpr const char* set_files[] = {".map", ".std", ".inf", ".dat"};

// The map as start-up leaves it: the rows the layout screen shows empty, the others 0.
bool map_untouched() {
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y)
            if (layarr[x][y] != (y < 50 ? -1 : 0)) return false;
    return true;
}

bool bank_empty() {
    for (int k = 0; k < 100; ++k) {
        const fshape& object = st1[k];
        if (object.flag != 0) return false;
        for (int i = 0; i < 256; ++i)
            if (object.shp[i] != 0) return false;
    }
    return true;
}

// Whether any file of the set NAME is there, a dangling link included.
bool set_exists(const std::string& name) {
    for (const char* ext : set_files) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(name + ext, error))) return true;
    }
    return false;
}

void not_kept(const std::string& why) {
    dos::eprintf("pixane: the bank and the map could not be kept: %s\n", why.c_str());
}

}  // namespace

void rescue() {
    if (st1 == nullptr) return;  // still at the start banner: nothing has been made
    // The object being edited, as a move to another object would store it; the cursor box
    // first leaves the working copy if it is over it.
    if (wcshown != 0) {
        if (boxup != 0) RestoreBack();
        nextshape(rw, sp);
    }
    if (bank_empty() && map_untouched()) return;
    for (int n = 1; n <= rescue_sets; ++n) {
        const std::string name = "rescue" + std::to_string(n);
        if (set_exists(name)) continue;
        // The name is taken for this editor alone by creating its .map, empty, where nothing of
        // that name is: two editors stopped together (one logout) never pick the same set.
        errno = 0;
        std::FILE* placeholder = std::fopen((name + ".map").c_str(), "wbx");
        if (placeholder == nullptr) {
            if (errno == EEXIST) continue;
            return not_kept(name + ".map: " + std::strerror(errno));
        }
        std::fclose(placeholder);
        if (const char* message = save_set(name)) {
            std::remove((name + ".map").c_str());
            return not_kept(name + ": " + std::string(message, std::strcspn(message, "\n")));
        }
        dos::eprintf("pixane: the bank and the map are kept as %s (l %s loads them)\n", name.c_str(), name.c_str());
        return;
    }
    not_kept("rescue1 to rescue9 are all taken");
}
