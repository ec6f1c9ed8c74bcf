#pragma once
// Opening the files a program writes besides its saves (dumps, screenshots, captures, logs,
// recordings) by the rules a save keeps: only a regular file is written (a FIFO is never waited
// on, a device never opened), and a symlink is followed only where a save would follow it.
// Such a file is written in place, not all or none: it is the program's report, not the
// user's work.

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace file_commit {

// As the kernel's protected_symlinks, whatever it is set to: in a sticky directory that anyone
// may write to, only a link of this user's or of the directory's owner is followed. `directory`
// holds the link, `link` is the link itself (lstat).
bool may_follow(const struct stat& directory, const struct stat& link);

// `path` opened for writing, created if it is not there and emptied if it is, every symlink on
// the way checked by may_follow. -1 with `why` set to words for the user when it cannot be:
// "Is a directory", "not a regular file" (a FIFO, a device, a socket), "another user's symlink
// in a sticky directory", or the system's words; errno is set as well (EISDIR, EINVAL, EACCES).
int open_output(const std::string& path, std::string& why);

// The same as a stream for fwrite and friends ("wb").
std::FILE* fopen_output(const std::string& path, std::string& why);

}  // namespace file_commit
