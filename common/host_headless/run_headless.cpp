/*
 * Builds a host and a machine from an optional script file, runs the program and turns the outcome
 * into an exit status. The script is read first, because its settings decide the heap size and
 * whether the host can start at all. Status 2 stands for a refused script, heap or output, or for
 * a capture that could not be finished; otherwise the program's own status is passed on.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "host_headless/headless_host.h"
#include "host_headless/script_file.h"

namespace headless {

namespace {

// The memory of this machine: a far heap larger than that is not even tried.
std::optional<std::size_t> physical_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return std::nullopt;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page);
}

int heap_refused(const ScriptSettings& settings) {
    std::fprintf(stderr, "%s:%d: 'host heap' asks for %zu bytes, more than this machine can give\n",
                 settings.source.c_str(), settings.heap_line, *settings.heap_bytes);
    return 2;
}

}  // namespace

int run_headless() {
    ScriptSettings settings;
    std::unique_ptr<CommandSource> commands;
    if (const char* path = std::getenv("PIXANE_SCRIPT"); path != nullptr && *path != '\0') {
        std::string error;
        auto file = ScriptFile::open(path, error);
        if (!file) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        settings = file->settings();
        commands = std::move(file);
    }
    const auto largest = physical_bytes();
    // Where the memory size is unknown this test is passed over, and a heap too large to allocate
    // shows up as bad_alloc below.
    if (settings.heap_bytes && largest && *settings.heap_bytes > *largest) return heap_refused(settings);
    HeadlessHost host = commands ? HeadlessHost(settings, std::move(commands)) : HeadlessHost(Script{});
    if (!host.start_error().empty()) {
        std::fprintf(stderr, "%s\n", host.start_error().c_str());
        return 2;
    }
    std::optional<pc::Machine> machine;
    try {
        machine.emplace(host, settings.heap_bytes.value_or(pc::FarHeap::default_bytes));
    } catch (const std::bad_alloc&) {
        // Without a `host heap` line heap_bytes is empty and there is no script line to name, so
        // the exception goes on.
        if (!settings.heap_bytes) throw;
        return heap_refused(settings);
    }
    const int status = pc::run_program(*machine);
    return host.finish() ? status : 2;
}

}  // namespace headless
