#include "file_commit/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

namespace file_commit {

namespace {

constexpr int symlink_hops = 40;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The path's names in order; "." stands for a trailing slash, which only a directory takes.
void push_names(std::string_view path, std::deque<std::string>& names) {
    std::deque<std::string> these;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) these.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    if (!path.empty() && path.back() == '/') these.emplace_back(".");
    names.insert(names.begin(), these.begin(), these.end());
}

int refuse(std::string& why, int error, const char* words = nullptr) {
    why = words != nullptr ? words : std::strerror(error);
    errno = error;
    return -1;
}

}  // namespace

bool may_follow(const struct stat& directory, const struct stat& link) {
    const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// The path is walked a name at a time from descriptors of its directories, so that what is
// checked is what is opened: a symlink put in place of a checked name is not followed, a FIFO
// put there is opened without waiting and then refused.
int open_output(const std::string& path, std::string& why) {
    if (path.empty()) return refuse(why, ENOENT);
    std::deque<std::string> names;
    push_names(path, names);
    Descriptor dir(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return refuse(why, errno);
    int hops = 0;
    std::string leaf;  // the file's own name, in `dir`
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        const bool last = names.empty();
        if (name == "." || name == "..") {
            if (last) return refuse(why, EISDIR);
            Descriptor next(::openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (next.get() < 0) return refuse(why, errno);
            dir = std::move(next);
            continue;
        }
        struct stat st {};
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                leaf = name;  // a new file
                break;
            }
            return refuse(why, errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (++hops > symlink_hops) return refuse(why, ELOOP);
            struct stat here {};
            if (::fstat(dir.get(), &here) != 0) return refuse(why, errno);
            if (!may_follow(here, st)) return refuse(why, EACCES, "another user's symlink in a sticky directory");
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(dir.get(), name.c_str(), target, sizeof target);
            if (n < 0) return refuse(why, errno);
            if (n == 0 || static_cast<std::size_t>(n) == sizeof target) return refuse(why, ENAMETOOLONG);
            const std::string_view to(target, static_cast<std::size_t>(n));
            if (to.front() == '/') {
                Descriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (root.get() < 0) return refuse(why, errno);
                dir = std::move(root);
            }
            push_names(to, names);
            continue;
        }
        if (last) {
            if (S_ISDIR(st.st_mode)) return refuse(why, EISDIR);
            if (!S_ISREG(st.st_mode)) return refuse(why, EINVAL, "not a regular file");
            leaf = name;
            break;
        }
        Descriptor next(::openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return refuse(why, errno);
        dir = std::move(next);
    }
    if (leaf.empty()) return refuse(why, ENOENT);
    // Not emptied before it is known to be a regular file; O_NONBLOCK, so that a FIFO put in
    // its place since it was looked at does not wait for a reader.
    Descriptor file(
        ::openat(dir.get(), leaf.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        if (errno == ENXIO) return refuse(why, EINVAL, "not a regular file");  // a FIFO with no reader
        return refuse(why, errno);
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return refuse(why, errno);
    if (!S_ISREG(st.st_mode)) return refuse(why, EINVAL, "not a regular file");
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (::ftruncate(file.get(), 0) != 0 || flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(why, errno);
    return file.release();
}

std::FILE* fopen_output(const std::string& path, std::string& why) {
    const int fd = open_output(path, why);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return stream;
}

}  // namespace file_commit
