#include "output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "errors.h"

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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string system_error(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

OutputFiles::~OutputFiles() {
    std::error_code error;
    for (const Pending& p : pending_) fs::remove(p.temporary, error);
}

void OutputFiles::add(const fs::path& path, Writer writer) {
    for (const Pending& p : pending_)
        if (same_file(p.path, path)) throw UsageError(path.string() + " would be written twice");
    for (const fs::path& input : inputs_)
        if (same_file(input, path)) throw InputError(path.string() + ": is an input of this command");
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) throw InputError(path.string() + ": is a directory");
        if (!force_) throw InputError(path.string() + ": already exists (--force replaces it)");
    }
    fs::path temporary = path;
    temporary += ".pixsheet-" + std::to_string(::getpid()) + ".tmp";
    pending_.push_back({path, std::move(temporary), std::move(writer)});
}

void OutputFiles::add(const fs::path& path, std::vector<std::uint8_t> bytes) {
    add(path, [bytes = std::move(bytes)](const fs::path& to) -> std::string {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(to.c_str(), "wb"));
        if (!file) return system_error("cannot create it");
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return system_error("cannot write it");
        if (std::fclose(file.release()) != 0) return system_error("cannot write it");
        return {};
    });
}

void OutputFiles::commit() {
    for (const Pending& p : pending_) {
        const std::string problem = p.writer(p.temporary);
        if (!problem.empty()) throw InputError(p.path.string() + ": " + problem);
    }
    for (Pending& p : pending_) {
        std::error_code error;
        fs::rename(p.temporary, p.path, error);
        if (error) throw InputError(p.path.string() + ": " + error.message());
    }
    pending_.clear();
}

}  // namespace pixsheet
