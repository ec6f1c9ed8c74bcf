/*
 * Reads the start of a regular file, up to the caller's limit, and gives its full length beside
 * the bytes. The set's commit record is dealt with before the file is opened, so that the bytes
 * are not those of a half-finished save.
 */
#include "input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "errors.h"
#include "file_commit/file_commit.h"
#include "file_commit/input_file.h"

namespace pixsheet {

InputBytes read_input(const std::filesystem::path& path, std::size_t limit) {
    const std::string name = path.string();
    // For "dir/level.map" the record is looked up under "dir/level", the name the whole set
    // shares.
    std::filesystem::path base = path;
    base.replace_extension();
    if (!file_commit::complete(file_commit::record_for(base.string())))
        throw InputError(name + ": an unfinished save of its set cannot be completed");
    const int fd = file_commit::open_regular(name);
    if (fd < 0) {
        if (errno == EISDIR) throw InputError(name + ": is a directory");
        if (errno == EINVAL) throw InputError(name + ": is not a regular file");
        throw InputError(name + ": " + std::strerror(errno));
    }
    InputBytes input;
    struct stat st {};
    // Length and bytes come from one descriptor, so both describe the same file even if the path
    // is replaced meanwhile.
    const bool read = ::fstat(fd, &st) == 0 && file_commit::read_at_most(fd, limit, input.bytes);
    ::close(fd);
    if (!read) throw InputError(name + ": cannot read it");
    input.size = static_cast<std::uintmax_t>(st.st_size);
    return input;
}

}  // namespace pixsheet
