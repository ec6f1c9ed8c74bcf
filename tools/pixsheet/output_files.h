#pragma once
// The files one command writes, written all or none through the toolset's file-commit layer:
// each goes to a temporary of its own beside its place (created exclusively, never through a
// symlink planted there), and only when all of them are on the disk do they take their names,
// under a commit record that a stopped run leaves for the next one to complete. Without --force
// a file already there stops the command before anything is written; with it or without it,
// nothing but a regular file is ever replaced.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pixsheet {

class OutputFiles {
public:
    // Writes the file to the open descriptor (its temporary); returns an error text, empty on
    // success.
    using Writer = std::function<std::string(int fd)>;

    explicit OutputFiles(bool force) : force_(force) {}
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Refuses (InputError) a file that exists without --force, anything there that is not a
    // regular file, and one of the inputs. Two outputs of one command on the same path are a
    // usage error.
    void add(const std::filesystem::path& path, Writer writer);
    void add(const std::filesystem::path& path, std::vector<std::uint8_t> bytes);
    void add_input(const std::filesystem::path& path) { inputs_.push_back(path); }

    // Writes every file (InputError on a failure). The files of one base name in one directory
    // are a set, put in place all or none under one record (OUT.png: OUT.pixane-commit); where
    // there are several, all are written before the first is put in place, so that a failure
    // changes none of them unless it comes as a set is put in place after another was.
    void commit();

private:
    struct Pending {
        std::filesystem::path path;
        Writer writer;
    };
    bool force_;
    std::vector<std::filesystem::path> inputs_;
    std::vector<Pending> pending_;
};

// The text for a failed file operation, with what the system said (errno).
std::string system_error(const char* what);

}  // namespace pixsheet
