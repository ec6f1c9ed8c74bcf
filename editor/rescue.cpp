// The rescue set. Told to stop from outside (a logout, a kill, Ctrl+C in the terminal, the
// display gone) or hit by a fault it cannot go on from, the editor has no one to ask: it keeps
// the bank and the map under a name of its own through the save of s, so that l loads them like
// any other set. The name is the first free one of rescue1 to rescue99 (all of them names that
// l's eight-character prompt takes) in the current directory; where none can be had there, or
// the directory takes no files, the same names in the user's state directory. A set that is
// already there is never replaced. Every host that can stop the editor runs this one handler,
// so that the names and the save are the same wherever the editor runs.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "files.h"
#include "pixane.h"

std::int16_t wcshown = 0;
std::int16_t boxup = 0;

namespace {

constexpr int rescue_sets = 99;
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

// Whether any file of the set BASE is there, a dangling link included.
bool set_exists(const std::string& base) {
    for (const char* ext : set_files) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(base + ext, error))) return true;
    }
    return false;
}

std::string system_words(const std::string& path) { return path + ": " + std::strerror(errno); }

// The bank and the map as the first free rescueN in `dir` ("" for the current directory): the
// name, or nothing with the reason in `why`.
std::optional<std::string> keep_in(const std::string& dir, std::string& why) {
    for (int n = 1; n <= rescue_sets; ++n) {
        const std::string name = "rescue" + std::to_string(n);
        const std::string base = dir.empty() ? name : dir + "/" + name;
        if (set_exists(base)) continue;
        // The name is taken for this editor alone by creating its .map, empty, where nothing of
        // that name is: two editors stopped together (one logout) never pick the same set.
        errno = 0;
        std::FILE* placeholder = std::fopen((base + ".map").c_str(), "wbx");
        if (placeholder == nullptr) {
            if (errno == EEXIST) continue;
            why = system_words(base + ".map");
            return std::nullopt;
        }
        std::fclose(placeholder);
        if (const char* message = save_set(base)) {
            std::remove((base + ".map").c_str());
            why = base + ": " + std::string(message, std::strcspn(message, "\n"));
            return std::nullopt;
        }
        return name;
    }
    why = (dir.empty() ? "" : dir + ": ") + "rescue1 to rescue" + std::to_string(rescue_sets) + " are all taken";
    return std::nullopt;
}

// The directory `path`, made where nothing is, as the user's own.
bool made_or_there(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    return errno == ENOENT && (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST);
}

// $XDG_STATE_HOME/pixane, else ~/.local/state/pixane, with whatever of it is missing made as
// the user's own (mode 0700). Only a directory of this user's: the place comes from the
// environment, and one that somebody else made could be read or emptied by them.
std::optional<std::string> state_directory(std::string& why) {
    std::string home;
    // A relative XDG_STATE_HOME counts for nothing, as the base directory rules say.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        home = state;
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/') {
        home = std::string(user) + "/.local/state";
    } else {
        why = "no state directory (HOME is not set)";
        return std::nullopt;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const std::string dir = (home == "/" ? "" : home) + "/pixane";
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (!made_or_there(part)) {
            why = system_words(part);
            return std::nullopt;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        why = system_words(dir);
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        why = dir + ": not a directory of this user's";
        return std::nullopt;
    }
    return dir;
}

void not_kept(const std::string& why) {
    dos::eprintf("pixane: the bank and the map could not be kept: %s\n", why.c_str());
}

}  // namespace

std::vector<dos::HeldFile> heldwork() {
    if (st1 == nullptr) return {};
    // The object being edited as rescue() stores it, for as long as the files are made.
    struct Edited {
        fshape* record = nullptr;
        fshape before{};
        ~Edited() {
            if (record != nullptr) *record = before;
        }
    } edited;
    if (wcshown != 0) {
        edited.record = &objrec(rw, sp);
        edited.before = *edited.record;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) edited.record->shp[16 * r + c] = copy_pixel(r, c);
    }
    if (bank_empty() && map_untouched()) return {};
    std::vector<dos::HeldFile> files;
    files.push_back({".map", map_text()});
    files.push_back({".std", std_image()});
    files.push_back({".inf", inf_image()});
    files.push_back({".dat", dat_image()});
    return files;
}

void rescue() {
    if (st1 == nullptr) return;  // still at the start banner: nothing has been made
    // The object being edited, as a move to another object would store it; the cursor box
    // first leaves the working copy if it is over it.
    if (wcshown != 0) {
        if (boxup != 0) RestoreBack();
        nextshape(rw, sp);
    }
    if (bank_empty() && map_untouched()) return;

    std::string here_why;
    if (const auto name = keep_in("", here_why)) {
        dos::eprintf("pixane: the bank and the map are kept as %s (l %s loads them)\n", name->c_str(), name->c_str());
        return;
    }
    std::string state_why;
    const auto dir = state_directory(state_why);
    if (!dir) return not_kept(here_why + "; " + state_why);
    const auto name = keep_in(*dir, state_why);
    if (!name) return not_kept(here_why + "; " + state_why);
    dos::eprintf("pixane: the bank and the map are kept as %s/%s (l %s loads them in %s)\n", dir->c_str(),
                 name->c_str(), name->c_str(), dir->c_str());
}
