#pragma once
// A script read from its file as the run goes, so that what it costs does not grow with its
// length. Before the program starts, a first pass reads every line and checks it, keeping none
// of them: a malformed line stops the run before the program has done anything. The run then
// reads the file again, a command at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_headless/script.h"

namespace headless {

class ScriptFile final : public CommandSource {
public:
    // Bytes a line may have; a longer one is refused (a `type` line of this many characters
    // takes over four hours to type).
    static constexpr std::size_t longest_line = 16u << 20;

    // Opens `path` (a regular file only, file_commit/input_file.h) and checks every line.
    // Nothing, with `error` set to the line for the user ("PATH: cannot read the script (why)",
    // "PATH:LINE: what is wrong"), when it cannot be read or a line is wrong.
    static std::unique_ptr<ScriptFile> open(const std::string& path, std::string& error);
    ~ScriptFile() override;
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    // The `host` settings and the end of the script, as the first pass found them.
    const ScriptSettings& settings() const { return settings_; }

    const Command* next() override;
    void pop() override { ahead_.reset(); }
    // A line the second pass could not read or parse: the file changed under the run.
    std::string error() const override { return error_; }

private:
    explicit ScriptFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    // The next line into `line_`, cut short after a NUL byte (which the parser refuses); false
    // at the end of the file or on an error (error_).
    bool read_line();
    // Fails with `why` as the message of the line being read.
    bool line_failed(const std::string& why);

    int fd_;
    std::string path_;
    ScriptSettings settings_;
    ScriptParser parser_;  // the run's pass
    std::optional<Command> ahead_;
    std::vector<std::uint8_t> buffer_;  // read from the file, from buffer_at_ not split into lines yet
    std::size_t buffer_at_ = 0;
    bool at_end_ = false;  // the file has nothing more to read
    std::string line_;
    int lines_ = 0;        // read so far
    std::string error_;
};

}  // namespace headless
