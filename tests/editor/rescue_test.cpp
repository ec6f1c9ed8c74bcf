// The editor's rescue set, run in-process on a host that stops the editor, or fails under it as
// an out-of-memory would, at a chosen moment of its script. Each run is a child process of its
// own: the editor's state is module-level and must start as a process starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <variant>

#include "host_headless/headless_host.h"
#include "pc/machine.h"
#include "support/editor_steps.h"
#include "support/files.h"
#include "support/run.h"

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Script;

namespace {

enum class Ending { stop, out_of_memory };

// The headless host, but at `at_ns` the program is stopped (as the window host stops it on a
// signal) or the host's call fails with std::bad_alloc.
class EndingHost final : public pc::Host {
public:
    EndingHost(headless::Script script, std::uint64_t at_ns, Ending ending)
        : inner_(std::move(script)), at_ns_(at_ns), ending_(ending) {}
    void attach(pc::Machine& machine) override {
        machine_ = &machine;
        inner_.attach(machine);
    }
    std::uint64_t now_ns() override {
        check();
        return inner_.now_ns();
    }
    void idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) override {
        check();
        inner_.idle_poll(kind, ns, next_frame_ns);
    }
    void wait_until(std::uint64_t deadline_ns) override {
        check();
        inner_.wait_until(std::min(deadline_ns, at_ns_));
    }
    void wait_input(std::uint64_t deadline_ns) override {
        check();
        inner_.wait_input(std::min(deadline_ns, at_ns_));
    }
    void present(std::uint64_t frame_index, const pc::Frame& frame) override { inner_.present(frame_index, frame); }
    void speaker(std::uint32_t hz) override { inner_.speaker(hz); }

private:
    void check() {
        if (inner_.now_ns() < at_ns_) return;
        if (ending_ == Ending::stop) machine_->stop(143);
        throw std::bad_alloc();
    }
    headless::HeadlessHost inner_;
    std::uint64_t at_ns_;
    Ending ending_;
    pc::Machine* machine_ = nullptr;
};

const testing_support::EditorSteps editor;

// What a child run reports through its exit status when the fault went on out of run_program.
constexpr int fault_escaped = 99;

struct Outcome {
    int status = -1;  // run_program's, or fault_escaped
    std::string err;  // the program's standard error
};

Outcome run_editor(const fs::path& dir, const std::string& script, std::uint64_t at_ms, Ending ending,
                   pc::OnFault on_fault) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(98);
        auto parsed = headless::parse_script(script);
        if (!std::holds_alternative<headless::Script>(parsed)) _exit(97);
        EndingHost host(std::get<headless::Script>(std::move(parsed)), at_ms * 1'000'000, ending);
        pc::Machine machine(host);
        machine.terminal_out = std::fopen("stdout.txt", "w");
        machine.terminal_err = std::fopen("stderr.txt", "w");
        int status = 0;
        try {
            status = pc::run_program(machine, on_fault);
        } catch (const std::bad_alloc&) {
            status = fault_escaped;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Outcome o;
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    o.err = testing_support::text_file(dir / "stderr.txt");
    fs::remove(dir / "stdout.txt");
    fs::remove(dir / "stderr.txt");
    return o;
}

using testing_support::names_in;

std::set<std::string> set_files(const std::string& base) {
    return {base + ".map", base + ".std", base + ".inf", base + ".dat"};
}

constexpr const char* kept_as_rescue1 = "pixane: the bank and the map are kept as rescue1 (l rescue1 loads them)\n";

// Two cells painted and not stored, the run stopped a little later.
const std::string painting = editor.start() + editor.paint_cell(3, 4) + editor.paint_cell(9, 12);
constexpr std::uint64_t end_ms = 1000;

}  // namespace

TEST(Rescue, AStopOrAFaultKeepsTheDrawingAsRescue1WithTheObjectBeingEdited) {
    // The mouse rests over the working copy, where the blinking cursor box comes and goes.
    const std::string script = painting + Script().mouse(275, 120).wait(100).text();
    // What s would have written after a store of the object being edited.
    const fs::path base = testing_support::fresh_dir();
    const auto reference = testing_support::run_script("pixane", script + editor.next_object() + editor.save_as("ref"), base);
    std::map<std::string, Bytes> want;
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) {
        want[ext] = reference.file(std::string("ref") + ext);
        ASSERT_FALSE(want[ext].empty()) << ext;
    }

    // Moments spread over more than one pass of the main loop: the box is on the screen at some.
    for (std::uint64_t at_ms = 700; at_ms < 740; at_ms += 3) {
        for (const Ending ending : {Ending::stop, Ending::out_of_memory}) {
            const std::string what = (ending == Ending::stop ? "stopped at " : "fault at ") + std::to_string(at_ms);
            const fs::path dir = base / (std::string(ending == Ending::stop ? "stop-" : "fault-") + std::to_string(at_ms));
            fs::create_directory(dir);
            const Outcome o = run_editor(dir, script, at_ms, ending, pc::OnFault::stop_handler);
            // A stop ends the program with the host's status; a fault goes on to end the process.
            EXPECT_EQ(o.status, ending == Ending::stop ? 143 : fault_escaped) << what;
            EXPECT_EQ(o.err, kept_as_rescue1) << what;
            EXPECT_EQ(names_in(dir), set_files("rescue1")) << what;
            for (const char* ext : {".map", ".std", ".inf", ".dat"}) {
                const std::string name = std::string("rescue1") + ext;
                EXPECT_EQ(testing_support::read_file(dir / name), want[ext]) << what << ": " << name;
            }
        }
    }
}

TEST(Rescue, NothingIsKeptWhenThereIsNothingToKeepOrNoHandlerIsAsked) {
    struct Case {
        const char* what;
        std::string script;
        Ending ending;
        pc::OnFault on_fault;
        int status;
    };
    const Case cases[] = {
        {"at the start banner", Script().wait(200), Ending::stop, pc::OnFault::stop_handler, 143},
        {"an empty bank", editor.start(), Ending::stop, pc::OnFault::stop_handler, 143},
        {"an empty bank, a fault", editor.start(), Ending::out_of_memory, pc::OnFault::stop_handler, fault_escaped},
        // As the headless host runs the programs: a fault just ends them.
        {"a fault the host keeps nothing for", painting, Ending::out_of_memory, pc::OnFault::end, fault_escaped},
    };
    for (const Case& c : cases) {
        const fs::path dir = testing_support::fresh_dir();
        const Outcome o = run_editor(dir, c.script, end_ms, c.ending, c.on_fault);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.err, "") << c.what;
        EXPECT_EQ(names_in(dir), std::set<std::string>{}) << c.what;
    }
}

TEST(Rescue, AnExistingSetIsNeverReplaced) {
    const fs::path dir = testing_support::fresh_dir();
    // rescue1 is there in part (a dangling link counts), rescue2 in a file of someone else's.
    fs::create_symlink("nowhere", dir / "rescue1.dat");
    ASSERT_TRUE(testing_support::write_file(dir / "rescue2.std", "not ours"));
    const Outcome first = run_editor(dir, painting, end_ms, Ending::stop, pc::OnFault::stop_handler);
    EXPECT_EQ(first.status, 143);
    EXPECT_EQ(first.err, "pixane: the bank and the map are kept as rescue3 (l rescue3 loads them)\n");
    EXPECT_EQ(testing_support::text_file(dir / "rescue2.std"), "not ours");
    // A second rescue goes beside the first.
    const Outcome second = run_editor(dir, painting, end_ms, Ending::out_of_memory, pc::OnFault::stop_handler);
    EXPECT_EQ(second.err, "pixane: the bank and the map are kept as rescue4 (l rescue4 loads them)\n");
    auto want = set_files("rescue3");
    want.merge(set_files("rescue4"));
    want.insert({"rescue1.dat", "rescue2.std"});
    EXPECT_EQ(names_in(dir), want);

    // With all nine names taken, nothing is written and the editor says so.
    for (int n = 5; n <= 9; ++n) ASSERT_TRUE(testing_support::write_file(dir / ("rescue" + std::to_string(n) + ".inf"), "x"));
    const auto before = names_in(dir);
    const Outcome full = run_editor(dir, painting, end_ms, Ending::stop, pc::OnFault::stop_handler);
    EXPECT_EQ(full.status, 143);
    EXPECT_EQ(full.err, "pixane: the bank and the map could not be kept: rescue1 to rescue9 are all taken\n");
    EXPECT_EQ(names_in(dir), before);
}
