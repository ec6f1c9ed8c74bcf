#pragma once
// Who is at work on a set: a lock on BASE.pixane-lock, beside the set's commit record, that a
// save holds from its first open to the end of its commit and a load for as long as it opens
// the set's files. It is an open-file-description lock (fcntl F_OFD_SETLK): the kernel drops it
// when the process ends, however it ends, so a stopped writer never holds its set, and a
// process id is never asked whether it lives (it may have been given to another process, or
// belong to another pid namespace). In the browser build, one process a page, there is nobody
// to wait for and the lock is held at once.

#include <string>

namespace file_commit {

// The lock file of the set whose commit record is `record` (BASE.pixane-commit).
std::string lock_for(const std::string& record);

// How long a load or a save waits for the process that holds its set: far longer than any
// commit takes, short enough that a writer stopped in the middle (SIGSTOP) holds up nobody long.
constexpr int lock_wait_ms = 5000;

class SetLock {
public:
    enum class Use {
        write,  // alone, or not at all
        read,   // alone where the lock file may be written; shared where it may only be read
    };
    SetLock() = default;
    // Waits up to `wait_ms` for the processes that hold the set. A lock file found removed by
    // its holder is made again.
    SetLock(const std::string& record, Use use, int wait_ms = lock_wait_ms);
    ~SetLock() { release(); }
    SetLock(SetLock&& other) noexcept;
    SetLock& operator=(SetLock&& other) noexcept;
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;

    // False, errno saying why: held by another process past the wait (EWOULDBLOCK), a lock file
    // that is not a regular file or cannot be opened.
    bool held() const { return held_; }
    // Held by this process alone: only then may it complete or write the set.
    bool alone() const { return alone_; }
    // Lets go; the holder that held it alone removes the lock file.
    void release();

private:
    std::string path_;
    int fd_ = -1;
    bool held_ = false;
    bool alone_ = false;
};

}  // namespace file_commit
