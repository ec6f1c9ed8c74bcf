#include "file_commit/set_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace file_commit {

namespace {

constexpr char record_suffix[] = ".pixane-commit";
constexpr char lock_suffix[] = ".pixane-lock";

}  // namespace

std::string lock_for(const std::string& record) {
    const std::string suffix = record_suffix;
    const bool is_record = record.size() >= suffix.size() && record.compare(record.size() - suffix.size(), suffix.size(), suffix) == 0;
    return (is_record ? record.substr(0, record.size() - suffix.size()) : record) + lock_suffix;
}

#if defined(__EMSCRIPTEN__)

SetLock::SetLock(const std::string&, Use, int) : held_(true), alone_(true) {}

void SetLock::release() { held_ = alone_ = false; }

#else

namespace {

// Waiters ask again this often: the kernel would wake a blocked F_OFD_SETLKW at once, but it
// cannot be given a time limit without a signal, and a library has no signal of its own.
constexpr auto retry_every = std::chrono::milliseconds(1);

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

SetLock::SetLock(const std::string& record, Use use, int wait_ms) : path_(lock_for(record)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (;;) {
        bool writable = true;
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | flags, 0666);
        if (fd_ < 0 && use == Use::read && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // A place this process may read but not write: a shared lock on the lock file that
            // is there; where there is none and none may be made, no save of ours is at work.
            writable = false;
            fd_ = ::open(path_.c_str(), O_RDONLY | flags);
            if (fd_ < 0 && errno == ENOENT) {
                held_ = true;
                return;
            }
        }
        if (fd_ < 0) return;
        struct stat opened {};
        if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            // Not a lock file of ours at all (a FIFO, say): the set is refused, not waited for.
            ::close(fd_);
            fd_ = -1;
            errno = EINVAL;
            return;
        }
        struct flock lock {};
        lock.l_type = writable ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        bool locked = false;
        while (!locked) {
            if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
                locked = true;
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EACCES) {
                // A file system that keeps no locks (ENOLCK, EINVAL): it cannot say who is at
                // work, and a save must still be possible there.
                break;
            } else if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd_);
                fd_ = -1;
                errno = EWOULDBLOCK;
                return;
            } else {
                std::this_thread::sleep_for(retry_every);
            }
        }
        // The holder before us may have removed the file we waited on: its lock is nobody's now.
        struct stat there {};
        if (::lstat(path_.c_str(), &there) == 0 && same_file(there, opened)) {
            held_ = true;
            alone_ = writable;
            return;
        }
        ::close(fd_);
        fd_ = -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return;
        }
    }
}

void SetLock::release() {
    if (fd_ >= 0) {
        // Removed while held alone, so that a waiter that opened it sees it gone and makes a
        // new one; a set at rest leaves no lock file.
        struct stat opened {}, there {};
        if (alone_ && ::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &there) == 0 && same_file(opened, there))
            ::unlink(path_.c_str());
        ::close(fd_);
    }
    fd_ = -1;
    held_ = alone_ = false;
}

#endif

SetLock::SetLock(SetLock&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      held_(std::exchange(other.held_, false)),
      alone_(std::exchange(other.alone_, false)) {}

SetLock& SetLock::operator=(SetLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        held_ = std::exchange(other.held_, false);
        alone_ = std::exchange(other.alone_, false);
    }
    return *this;
}

}  // namespace file_commit
