/*
 * Runs a shell command, collecting its standard output and exit code, and quotes paths so that the
 * shell takes each as one word.
 */
#include "command.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace docs_test {

namespace {
struct PipeCloser {
    int* status;
    void operator()(std::FILE* f) const { *status = pclose(f); }
};
}  // namespace

Output run(const std::string& command_line) {
    Output out;
    int raw = -1;
    {
        // Leaving this block runs pclose, which fills raw, so the status is decoded only
        // afterwards.
        std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command_line.c_str(), "r"), PipeCloser{&raw});
        if (!pipe) return out;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) out.text.append(chunk, n);
    }
    out.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string quoted(const std::filesystem::path& path) {
    std::string q = "'";
    // Single quotes allow no escapes inside, so it's becomes 'it'\''s'.
    for (char c : path.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace docs_test
