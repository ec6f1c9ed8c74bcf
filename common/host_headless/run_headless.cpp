#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host_headless/headless_host.h"

namespace headless {

int run_headless() {
    Script script;
    if (const char* path = std::getenv("PIXANE_SCRIPT"); path != nullptr && *path != '\0') {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read the script\n", path);
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = parse_script(text.str());
        if (auto* error = std::get_if<ParseError>(&parsed)) {
            std::fprintf(stderr, "%s:%d: %s\n", path, error->line, error->message.c_str());
            return 2;
        }
        script = std::get<Script>(std::move(parsed));
    }
    const std::size_t heap = script.heap_bytes.value_or(pc::FarHeap::default_bytes);
    HeadlessHost host(std::move(script));
    pc::Machine machine(host, heap);
    return pc::run_program(machine);
}

}  // namespace headless
