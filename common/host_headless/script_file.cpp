/*
 * Reads a script in chunks, splits it into lines and hands out commands one at a time. open runs
 * all the lines through a throwaway parser, then rewinds the file and its reading state; next goes
 * through the same read_line with the member parser. The first failure is kept in error_, which
 * ends either pass.
 */
#include "host_headless/script_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_commit/input_file.h"

namespace headless {

namespace {
constexpr std::size_t chunk_bytes = 64 * 1024;
}  // namespace

std::unique_ptr<ScriptFile> ScriptFile::open(const std::string& path, std::string& error) {
    const int fd = file_commit::open_regular(path);
    if (fd < 0) {
        const char* why = errno == EISDIR ? "a directory" : errno == EINVAL ? "not a regular file" : std::strerror(errno);
        error = path + ": cannot read the script (" + why + ")";
        return nullptr;
    }
    // The object owns the descriptor from here on, so each early return below closes it through
    // the destructor.
    std::unique_ptr<ScriptFile> file(new ScriptFile(fd, path));
    ScriptParser check;
    while (file->read_line()) {
        auto read = check.line(file->line_);
        if (const auto* wrong = std::get_if<ParseError>(&read)) file->error_ = path + ":" + std::to_string(wrong->line) + ": " + wrong->message;
        if (!file->error_.empty()) break;
    }
    if (!file->error_.empty()) {
        error = file->error_;
        return nullptr;
    }
    file->settings_ = check.settings();
    file->settings_.source = path;
    // The run reads it again from the start.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        error = path + ": cannot read the script (" + std::strerror(errno) + ")";
        return nullptr;
    }
    // The seek moves only the descriptor. Without these resets read_line would still see the end
    // of the first pass, and messages would go on counting from its last line.
    file->buffer_.clear();
    file->buffer_at_ = 0;
    file->at_end_ = false;
    file->lines_ = 0;
    return file;
}

ScriptFile::~ScriptFile() { ::close(fd_); }

bool ScriptFile::line_failed(const std::string& why) {
    // lines_ counts finished lines, so the one being read is the next.
    error_ = path_ + ":" + std::to_string(lines_ + 1) + ": " + why;
    return false;
}

bool ScriptFile::read_line() {
    line_.clear();
    for (;;) {
        if (buffer_at_ == buffer_.size()) {
            if (at_end_) {
                if (line_.empty()) return false;
                ++lines_;  // the last line, without a line end
                return true;
            }
            if (!file_commit::read_at_most(fd_, chunk_bytes, buffer_)) return line_failed(std::strerror(errno));
            // A chunk that is not full marks the end. A file of exactly 65,536 bytes fills the
            // first one, and a second, empty read ends it.
            at_end_ = buffer_.size() < chunk_bytes;
            buffer_at_ = 0;
            continue;
        }
        const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(buffer_at_);
        const auto end = std::find(begin, buffer_.end(), std::uint8_t{'\n'});
        // A NUL byte ends the line there: the parser refuses it, and a script of NULs is never
        // read further than its first chunk.
        if (const auto nul = std::find(begin, end, std::uint8_t{0}); nul != end) {
            line_.append(begin, nul + 1);
            buffer_at_ = buffer_.size();
            at_end_ = true;
            ++lines_;
            return true;
        }
        // A line may span several chunks, so its length is tested before each piece is added and
        // an endless line stops at the limit.
        if (line_.size() + static_cast<std::size_t>(end - begin) > longest_line)
            return line_failed("the line is longer than " + std::to_string(longest_line >> 20) + " MiB");
        line_.append(begin, end);
        buffer_at_ = static_cast<std::size_t>(end - buffer_.begin());
        if (end != buffer_.end()) {
            ++buffer_at_;
            ++lines_;
            return true;
        }
    }
}

// Lines that yield no command are passed over. Until pop is called, repeated calls return the same
// command; after an error they return nullptr without reading on.
const Command* ScriptFile::next() {
    while (!ahead_ && error_.empty() && read_line()) {
        auto read = parser_.line(line_);
        if (const auto* wrong = std::get_if<ParseError>(&read))
            error_ = path_ + ":" + std::to_string(wrong->line) + ": " + wrong->message;
        else if (auto* command = std::get_if<Command>(&read))
            ahead_ = std::move(*command);
    }
    return ahead_ ? &*ahead_ : nullptr;
}

}  // namespace headless
