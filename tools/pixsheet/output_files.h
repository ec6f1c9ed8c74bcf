#pragma once
// The files one command writes, written all or none: each goes to a temporary file beside its
// place first, and only when all of them are complete are they renamed into place. Without
// --force a file already there stops the command before anything is written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pixsheet {

class OutputFiles {
public:
    // Writes the file at the given (temporary) path; returns an error text, empty on success.
    using Writer = std::function<std::string(const std::filesystem::path&)>;

    explicit OutputFiles(bool force) : force_(force) {}
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Refuses (InputError) a file that exists without --force, or that is one of the inputs.
    // Two outputs of one command on the same path are a usage error.
    void add(const std::filesystem::path& path, Writer writer);
    void add(const std::filesystem::path& path, std::vector<std::uint8_t> bytes);
    void add_input(const std::filesystem::path& path) { inputs_.push_back(path); }

    // Writes every file; on any failure none of them changes (InputError).
    void commit();

private:
    struct Pending {
        std::filesystem::path path;
        std::filesystem::path temporary;
        Writer writer;
    };
    bool force_;
    std::vector<std::filesystem::path> inputs_;
    std::vector<Pending> pending_;
};

// The text for a failed file operation, with what the system said (errno).
std::string system_error(const char* what);

}  // namespace pixsheet
