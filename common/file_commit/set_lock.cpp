#include "file_commit/set_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace file_commit {

namespace {

constexpr char record_suffix[] = ".pixane-commit";
constexpr char lock_suffix[] = ".pixane-lock";

}  // namespace

std::string lock_for(const std::string& record) {
    const std::string suffix = record_suffix;
    const bool is_record =
        record.size() >= suffix.size() && record.compare(record.size() - suffix.size(), suffix.size(), suffix) == 0;
    return (is_record ? record.substr(0, record.size() - suffix.size()) : record) + lock_suffix;
}

#if defined(__EMSCRIPTEN__)

SetLock::SetLock(const std::string&, Use, int) : held_(true), alone_(true) {}

void SetLock::release() { held_ = alone_ = false; }

#else

namespace {

// The lock file's two bytes: the set's own lock, and a shared lock that each process that
// means to take the set holds while it waits for it and while it holds it.
constexpr off_t set_byte = 0;
constexpr off_t waiting_byte = 1;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A file system that keeps no locks (ENOLCK, EINVAL) cannot say who is at work; a save must
// still be possible there.
bool keeps_no_locks(int why) { return why != EAGAIN && why != EACCES && why != EINTR && why != EDEADLK; }

struct flock byte_lock(short type, off_t at) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return lock;
}

enum class Locked { yes, busy, unknown };

// A blocked F_OFD_SETLKW, made in a thread of its own, and what came of it.
struct BlockedWait {
    std::mutex mutex;
    std::condition_variable changed;
    int fd = -1;
    bool done = false;      // the thread's fcntl returned
    bool locked = false;    // and took the lock
    int why = 0;            // its errno when it did not
    bool given_up = false;  // the waiter went on without it: the thread closes fd
};

// Takes the lock of byte `at` of `fd` by the deadline. A waiter blocked in F_OFD_SETLKW is
// woken by the kernel the moment the holder lets go, so it gets its turn between two saves of
// a process that saves again and again, where one that asked again every millisecond would
// seldom win. F_OFD_SETLKW takes no time limit, so the blocked wait is made in a thread, which
// lets go of what it gets (closes fd) once the waiter has given up; fd is then -1 here.
Locked lock_by(int& fd, short type, off_t at, std::chrono::steady_clock::time_point deadline) {
    struct flock lock = byte_lock(type, at);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Locked::yes;
        if (errno != EINTR) break;
    }
    if (keeps_no_locks(errno)) return Locked::unknown;
    const auto wait = std::make_shared<BlockedWait>();
    wait->fd = fd;
    try {
        std::thread([wait, lock]() mutable {
            int result;
            while ((result = ::fcntl(wait->fd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
            }
            const int why = errno;
            const std::lock_guard<std::mutex> hold(wait->mutex);
            wait->done = true;
            wait->locked = result == 0;
            wait->why = why;
            if (wait->given_up) ::close(wait->fd);
            wait->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return Locked::busy;  // no thread to wait in: as if the wait had run out
    }
    std::unique_lock<std::mutex> hold(wait->mutex);
    if (!wait->changed.wait_until(hold, deadline, [&] { return wait->done; })) {
        wait->given_up = true;
        fd = -1;
        return Locked::busy;
    }
    if (wait->locked) return Locked::yes;
    return keeps_no_locks(wait->why) ? Locked::unknown : Locked::busy;
}

// Whether no other process holds the set or waits for it: then this one, holding it alone, may
// remove the lock file. A process that waits keeps it there and gets its turn on it, rather
// than having to make it anew in a race that the process letting go would mostly win.
bool nobody_else_waits(int fd) {
    struct flock lock = byte_lock(F_WRLCK, waiting_byte);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 || keeps_no_locks(errno);
}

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
        if (lock_by(fd_, F_RDLCK, waiting_byte, deadline) == Locked::busy ||
            lock_by(fd_, writable ? F_WRLCK : F_RDLCK, set_byte, deadline) == Locked::busy) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            errno = EWOULDBLOCK;
            return;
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
        // A set at rest leaves no lock file. A process that opens it after this look and waits
        // on it finds it gone once it holds it, and makes it again.
        struct stat opened {}, there {};
        if (alone_ && nobody_else_waits(fd_) && ::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &there) == 0 &&
            same_file(opened, there))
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
