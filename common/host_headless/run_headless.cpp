#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host_headless/headless_host.h"

namespace headless {

namespace {

// The script's text, or nothing (with `why` set) when the name is no regular file that can be
// read: a directory, a FIFO or a device would otherwise run as an empty script or never return.
std::optional<std::string> read_script(const char* path, std::string& why) {
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
    } else {
        char chunk[65536];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0) {
                text.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = std::strerror(errno);
            break;
        }
    }
    close(fd);
    if (!why.empty()) return std::nullopt;
    return text;
}

}  // namespace

int run_headless() {
    Script script;
    if (const char* path = std::getenv("PIXANE_SCRIPT"); path != nullptr && *path != '\0') {
        std::string why;
        const auto text = read_script(path, why);
        if (!text) {
            std::fprintf(stderr, "%s: cannot read the script (%s)\n", path, why.c_str());
            return 2;
        }
        auto parsed = parse_script(*text);
        if (auto* error = std::get_if<ParseError>(&parsed)) {
            std::fprintf(stderr, "%s:%d: %s\n", path, error->line, error->message.c_str());
            return 2;
        }
        script = std::get<Script>(std::move(parsed));
        script.source = path;
    }
    const std::size_t heap = script.heap_bytes.value_or(pc::FarHeap::default_bytes);
    HeadlessHost host(std::move(script));
    pc::Machine machine(host, heap);
    const int status = pc::run_program(machine);
    return host.finish() ? status : 2;
}

}  // namespace headless
