#include "output_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "errors.h"
#include "file_commit/file_commit.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

fs::path normal(const fs::path& p) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(p, error);
    return error ? fs::absolute(p, error).lexically_normal() : canonical;
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) || normal(a) == normal(b);
}

std::string write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return system_error("cannot write it");
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

std::string system_error(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

void OutputFiles::add(const fs::path& path, Writer writer) {
    for (const Pending& p : pending_)
        if (same_file(p.path, path)) throw UsageError(path.string() + " would be written twice");
    for (const fs::path& input : inputs_)
        if (same_file(input, path)) throw InputError(path.string() + ": is an input of this command");
    // What is there, through its symlinks: a save writes a symlink's target.
    std::error_code error;
    const auto status = fs::status(path, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) throw InputError(path.string() + ": is a directory");
        if (!fs::is_regular_file(status)) throw InputError(path.string() + ": is not a regular file");
        if (!force_) throw InputError(path.string() + ": already exists (--force replaces it)");
    } else if (fs::exists(fs::symlink_status(path, error)) && !force_) {
        throw InputError(path.string() + ": already exists (--force replaces it)");
    }
    pending_.push_back({path, std::move(writer)});
}

void OutputFiles::add(const fs::path& path, std::vector<std::uint8_t> bytes) {
    add(path, [bytes = std::move(bytes)](int fd) { return write_all(fd, bytes); });
}

void OutputFiles::commit() {
    // A set is the files of one base name in one directory, put in place under one record, so
    // `map --tmx` (OUT.png, X.tmx, X-sheet.png) makes up to three: every file of every set is
    // written and on the disk before the first set takes its names, and then one set after the
    // other does.
    struct Set {
        std::string record;
        std::vector<std::size_t> outputs;
        std::unique_ptr<file_commit::FileSet> files;
    };
    std::vector<Set> sets;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // The directory as the kernel finds it, so that two spellings of one make one set.
        const fs::path& path = pending_[i].path;
        const fs::path place = normal(path.parent_path().empty() ? fs::path(".") : path.parent_path()) / path.filename();
        fs::path base = place;
        base.replace_extension();
        const std::string record = file_commit::record_for(base.string());
        auto set = std::find_if(sets.begin(), sets.end(), [&](const Set& s) { return s.record == record; });
        if (set == sets.end()) set = sets.insert(sets.end(), {record, {}, std::make_unique<file_commit::FileSet>(record)});
        set->outputs.push_back(i);
        set->files->add(place.string());
    }
    const auto refuse = [&](const Set& set, const std::string& why) {
        throw InputError(pending_[set.outputs[set.files->failed()]].path.string() + ": " + why);
    };
    for (const Set& set : sets)
        for (std::size_t f = 0; f < set.outputs.size(); ++f)
            if (!set.files->open(f)) refuse(set, set.files->error());
    for (const Set& set : sets)
        for (std::size_t f = 0; f < set.outputs.size(); ++f) {
            const std::string problem = pending_[set.outputs[f]].writer(set.files->descriptor(f));
            if (!problem.empty()) throw InputError(pending_[set.outputs[f]].path.string() + ": " + problem);
            if (!set.files->finish(f)) refuse(set, set.files->error());
        }
    for (const Set& set : sets)
        if (!set.files->commit()) refuse(set, set.files->error());
    pending_.clear();
}

}  // namespace pixsheet
