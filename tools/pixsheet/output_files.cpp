#include "output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    if (pending_.empty()) return;
    fs::path base = pending_.front().path;
    base.replace_extension();
    file_commit::FileSet files(file_commit::record_for(base.string()));
    for (const Pending& p : pending_) files.add(p.path.string());
    const auto refuse = [&](std::size_t file, const std::string& why) {
        throw InputError(pending_[file].path.string() + ": " + why);
    };
    for (std::size_t i = 0; i < pending_.size(); ++i)
        if (!files.open(i)) refuse(files.failed(), files.error());
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const std::string problem = pending_[i].writer(files.descriptor(i));
        if (!problem.empty()) refuse(i, problem);
        if (!files.finish(i)) refuse(files.failed(), files.error());
    }
    if (!files.commit()) refuse(files.failed(), files.error());
    pending_.clear();
}

}  // namespace pixsheet
