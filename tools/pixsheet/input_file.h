#pragma once
// Reading an input file: only a regular file (a directory, FIFO or device is refused, a FIFO
// not waited for), and never more of it than the format can hold, whatever its size. A save of
// the file's set that a stopped program left unfinished is completed first.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pixsheet {

struct InputBytes {
    std::uintmax_t size = 0;          // the file's length
    std::vector<std::uint8_t> bytes;  // its first bytes, at most the limit asked for
};

// InputError when the file cannot be opened or read.
InputBytes read_input(const std::filesystem::path& path, std::size_t limit);

}  // namespace pixsheet
