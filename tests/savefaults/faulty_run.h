#pragma once
// Runs the editor under the headless host with its current directory in trouble: files that may
// grow only so far (a write fails part-way, EFBIG), a file system that fills up (a tmpfs of a
// set size in a mount namespace of the run's own, ENOSPC), or a directory that takes no new files
// (read-only for root too: a read-only bind mount in the run's own namespace; for anyone else
// its permission bits).

#include <cstddef>
#include <filesystem>
#include <string>

namespace savefaults {

enum class Fault { none, file_size_limit, full_file_system, read_only_directory };

struct FaultyRun {
    bool ran = false;         // false when this machine cannot set the fault up
    std::string why_not;      // and why
    int status = -1;
    std::string err;
    std::filesystem::path files;  // the directory's contents after the run
};

// Runs build/pixane on `script` in `work`/disk, which holds whatever the caller put there. The
// script should dump into `work` itself (an absolute path), which stays writable.
// `bytes`: the largest file for file_size_limit, the file system's size for full_file_system.
FaultyRun run_editor(const std::filesystem::path& work, const std::string& script, Fault fault, std::size_t bytes = 0);

}  // namespace savefaults
