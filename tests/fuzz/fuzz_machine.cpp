#include "fuzz_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host.h"

namespace fuzzing {

namespace {

// Virtual time that moves only where the program waits or polls; nothing is shown or heard.
class EndlessHost final : public pc::Host {
public:
    void attach(pc::Machine&) override {}
    std::uint64_t now_ns() override { return clock_ns_; }
    void idle_poll(pc::PollKind, std::uint64_t ns, std::uint64_t) override { clock_ns_ += ns; }
    void wait_until(std::uint64_t deadline_ns) override { clock_ns_ = std::max(clock_ns_, deadline_ns); }
    // Input only ever comes from type(), before the code under test runs.
    void wait_input(std::uint64_t deadline_ns) override { wait_until(deadline_ns); }
    void present(std::uint64_t, const pc::Frame&) override {}
    void speaker(std::uint32_t) override {}

private:
    std::uint64_t clock_ns_ = 0;
};

struct Rig {
    EndlessHost host;
    pc::Machine machine{host};
    Rig() {
        machine.terminal_out = std::fopen("/dev/null", "w");
        machine.terminal_err = machine.terminal_out;
        pc::install_machine(&machine);
    }
};

}  // namespace

pc::Machine& machine() {
    static const std::unique_ptr<Rig> rig = std::make_unique<Rig>();
    return rig->machine;
}

void type(std::string_view keys) {
    pc::Machine& m = machine();
    for (char c : keys) {
        const auto named = c == '\r' ? pc::key_from_name("Enter") : pc::key_from_char(c);
        if (!named || !m.press(named->key, named->shift)) fail("a key could not be typed");
    }
}

namespace {

// Made once, and taken away with whatever the last input left in it when the process ends.
struct ScratchDirectory {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("pixane-fuzz-" + std::to_string(getpid()));
    ScratchDirectory() { std::filesystem::create_directories(path); }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& scratch() {
    static const ScratchDirectory dir;
    return dir.path;
}

}  // namespace

InScratchDirectory::InScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(scratch());
}

InScratchDirectory::~InScratchDirectory() { std::filesystem::current_path(previous_); }

void fail(const char* what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
