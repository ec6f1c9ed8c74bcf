#pragma once
// Opening inputs as the programs' loads need them: only regular files (a directory, a FIFO or a
// device is as a file that could not be opened; a FIFO is not waited for), symlinks followed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace file_commit {

// A descriptor for reading, or -1 with errno set (EISDIR for a directory, EINVAL for anything
// else that is not a regular file).
int open_regular(const std::string& path);

// As fopen(path, "rb"), for regular files only.
std::FILE* fopen_regular(const std::string& path);

// At most `limit` bytes from the start of `fd`; false on a read error.
bool read_at_most(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace file_commit
