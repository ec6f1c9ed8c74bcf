#pragma once
// Putting a set of files in place all or none: whoever reads them next finds either the whole
// old set or the whole new one, whatever instant the writer is stopped at and whatever system
// call fails. Pure POSIX; it knows nothing of what the files hold.
//
// The scheme (docs/file-formats.md writes it down for other programs):
//  1. Each file goes to a temporary beside it (beside a symlink's target, so the link stays),
//     created with O_EXCL and O_NOFOLLOW under a name of its own, given the old file's
//     permission bits (and owner and group where the process may set them), written and fsynced.
//  2. Each old file gets a hard link beside it, a backup for a rollback.
//  3. A commit record naming every temporary, its file and its backup is written, fsynced and
//     renamed to BASE.pixane-commit. From that rename on, the new set is the one that counts.
//  4. The temporaries are renamed onto their files, the directories fsynced, the backups and the
//     record removed.
// A rename refused part-way turns the record into a rollback record and puts the backups back.
// The save holds the set's lock (set_lock.h) from its first open to its end; a load or a save
// of the set that finds a record while holding the lock completes it first (`complete`). The
// files of set BASE are BASE and BASE.EXT in one directory (EXT without a dot), and a record
// that names anything else is not carried out.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "file_commit/set_lock.h"

namespace file_commit {

// The commit record of the set of files BASE.something.
std::string record_for(const std::string& base);

class FileSet {
public:
    // `record`: the path of the set's commit record (record_for(base)); every file of the set
    // is BASE or BASE.EXT beside it.
    explicit FileSet(std::string record);
    ~FileSet();  // whatever was not committed is removed
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // A file of the set, by the name a user gave it; returns its index.
    std::size_t add(std::string name);

    // Creates the file's temporary. The first open takes the set's lock (waiting for another
    // save of the set up to lock_wait_ms), completes an earlier commit of the set that was left
    // unfinished, and every open removes the temporaries and backups that stopped saves of that
    // file left. False when the file cannot be written: a read-only file, something that is not
    // a regular file, a directory that takes no new files, a file of another set, a set that
    // another save holds past the wait.
    bool open(std::size_t file);
    // The temporary's descriptor, for writers that write it themselves.
    int descriptor(std::size_t file) const { return files_[file].fd; }
    bool write(std::size_t file, std::span<const std::uint8_t> bytes);
    // Flushes the temporary to the disk and closes it.
    bool finish(std::size_t file);

    // Puts every finished temporary in place, all or none, and lets the set's lock go.
    bool commit();
    // Removes the temporaries; every file stays as it was; the lock goes.
    void discard();

    // After a failure: the file it concerns (0 when it was the commit record) and what went wrong,
    // with the system's words.
    std::size_t failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    struct File {
        std::string name;       // as given
        std::string target;     // where the bytes go: the name, or the end of its symlinks
        std::string temporary;  // once created
        std::string backup;     // a hard link of the old file, during the commit
        int fd = -1;
        bool had_old = false;
        dev_t device = 0;
        ino_t inode = 0;
    };
    bool fail(std::size_t file, const std::string& what);
    bool make_backup(File& file);
    void remove_backups();

    std::string record_;
    std::vector<File> files_;
    SetLock lock_;  // from the first open to the end: the earlier commit, if any, is complete
    std::size_t failed_ = 0;
    std::string error_;
};

// A set held still for a load: a save of it at work is waited for (up to lock_wait_ms), a
// commit that a stopped save left is completed, and no save of the set begins while the hold
// lives. Open the set's files while holding it: once open, they are the ones of one save.
class SetHold {
public:
    explicit SetHold(const std::string& record);
    // False when a save held the set past the wait, or left a record that cannot be completed
    // or is not one this user wrote (another user's, a symlink, not a record at all, names
    // outside the set): the set may be mixed, and a load must not read it.
    bool whole() const { return whole_; }

private:
    SetLock lock_;
    bool whole_ = false;
};

// A hold for an instant: for a reader of one file of a set, which one rename replaces.
bool complete(const std::string& record);

}  // namespace file_commit
