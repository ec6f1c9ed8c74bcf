// The editor's rescue set, run in-process on a host that stops the editor, or fails under it as
// an out-of-memory would, at a chosen moment of its script. Each run is a child process of its
// own: the editor's state is module-level and must start as a process starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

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
    // At `peek_ns`, once, the host asks what the program would keep (as the web host asks as the
    // user goes), and writes those files as held.EXT into `into`, with held.unsaved saying
    // whether the program held unsaved work before and after it asked ("11", "00", ...).
    void peek(std::uint64_t peek_ns, fs::path into) {
        peek_ns_ = peek_ns;
        peek_into_ = std::move(into);
    }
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
        if (!peek_into_.empty() && inner_.now_ns() >= peek_ns_) {
            const fs::path into = std::exchange(peek_into_, {});
            std::string unsaved = machine_->holds_unsaved_work() ? "1" : "0";
            const auto held = machine_->held_work();
            unsaved += machine_->holds_unsaved_work() ? "1" : "0";
            testing_support::write_file(into / "held.unsaved", unsaved);
            for (const auto& file : held.value_or(std::vector<pc::Machine::HeldFile>{}))
                testing_support::write_file(into / ("held" + file.extension), Bytes(file.bytes.begin(), file.bytes.end()));
        }
        if (inner_.now_ns() < at_ns_) return;
        if (ending_ == Ending::stop) machine_->stop(143);
        throw std::bad_alloc();
    }
    headless::HeadlessHost inner_;
    std::uint64_t at_ns_;
    Ending ending_;
    std::uint64_t peek_ns_ = 0;
    fs::path peek_into_;
    pc::Machine* machine_ = nullptr;
};

const testing_support::EditorSteps editor;

// What a child run reports through its exit status when the fault went on out of run_program.
constexpr int fault_escaped = 99;

struct Outcome {
    int status = -1;  // run_program's, or fault_escaped
    std::string err;  // the program's standard error
};

// Where the editor runs beyond its directory: the environment that names the user's state
// directory (a variable with no value is unset), and whether the directory is gone by the time
// the editor starts (a directory that takes no files, whoever runs the tests, root included).
struct Surroundings {
    std::vector<std::pair<const char*, std::optional<std::string>>> env;
    bool dir_removed = false;
};

Outcome run_editor(const fs::path& dir, const std::string& script, std::uint64_t at_ms, Ending ending,
                   pc::OnFault on_fault, const Surroundings& around = {},
                   std::optional<std::uint64_t> peek_ms = std::nullopt) {
    // Beside the directory, which may be gone while the editor runs.
    const fs::path out_file = dir.string() + ".stdout", err_file = dir.string() + ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(98);
        if (around.dir_removed && rmdir(dir.c_str()) != 0) _exit(96);
        // Never the state directory of whoever runs the tests.
        setenv("XDG_STATE_HOME", (dir.string() + ".state").c_str(), 1);
        for (const auto& [name, value] : around.env) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        auto parsed = headless::parse_script(script);
        if (!std::holds_alternative<headless::Script>(parsed)) _exit(97);
        EndingHost host(std::get<headless::Script>(std::move(parsed)), at_ms * 1'000'000, ending);
        if (peek_ms) host.peek(*peek_ms * 1'000'000, dir.string() + ".held");
        pc::Machine machine(host);
        machine.terminal_out = std::fopen(out_file.c_str(), "w");
        machine.terminal_err = std::fopen(err_file.c_str(), "w");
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
    o.err = testing_support::text_file(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return o;
}

using testing_support::names_in;

std::set<std::string> set_files(const std::string& base) {
    return {base + ".map", base + ".std", base + ".inf", base + ".dat"};
}

std::string kept_as(const std::string& name) {
    return "pixane: the bank and the map are kept as " + name + " (l " + name + " loads them)\n";
}

// Two cells painted and not stored, the run stopped a little later.
const std::string painting = editor.start() + editor.paint_cell(3, 4) + editor.paint_cell(9, 12);
// The same, the mouse then resting over the working copy, where the blinking cursor box comes
// and goes.
const std::string resting = painting + Script().mouse(275, 120).wait(100).text();
constexpr std::uint64_t end_ms = 1000;

using SetFiles = std::map<std::string, Bytes>;  // by extension

// What keypad + and s would have saved after `script`: the object being edited stored first.
SetFiles stored_and_saved(const std::string& script, const fs::path& dir) {
    const auto run = testing_support::run_script("pixane", script + editor.next_object() + editor.save_as("ref"), dir);
    SetFiles files;
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) {
        files[ext] = run.file(std::string("ref") + ext);
        EXPECT_FALSE(files[ext].empty()) << ext;
    }
    return files;
}

// The whole set BASE and nothing else in `dir`, each file equal to `want`'s.
void expect_only_set(const fs::path& dir, const std::string& base, const SetFiles& want, const std::string& what) {
    EXPECT_EQ(names_in(dir), set_files(base)) << what;
    for (const auto& [ext, bytes] : want)
        EXPECT_EQ(testing_support::read_file(dir / (base + ext)), bytes) << what << ": " << base << ext;
}

std::string what_of(Ending ending) { return ending == Ending::stop ? "stopped" : "fault"; }

}  // namespace

TEST(Rescue, AStopOrAFaultKeepsTheDrawingAsRescue1WithTheObjectBeingEdited) {
    const fs::path base = testing_support::fresh_dir();
    const SetFiles want = stored_and_saved(resting, base);

    // Moments spread over more than one pass of the main loop: the box is on the screen at some.
    for (std::uint64_t at_ms = 700; at_ms < 740; at_ms += 3) {
        for (const Ending ending : {Ending::stop, Ending::out_of_memory}) {
            const std::string what = what_of(ending) + " at " + std::to_string(at_ms);
            const fs::path dir = base / (what_of(ending) + "-" + std::to_string(at_ms));
            fs::create_directory(dir);
            const Outcome o = run_editor(dir, resting, at_ms, ending, pc::OnFault::stop_handler);
            // A stop ends the program with the host's status; a fault goes on to end the process.
            EXPECT_EQ(o.status, ending == Ending::stop ? 143 : fault_escaped) << what;
            EXPECT_EQ(o.err, kept_as("rescue1")) << what;
            expect_only_set(dir, "rescue1", want, what);
        }
    }
}

// What a host keeps as the user goes (the page, which a browser may discard without a word) is
// the set the rescue would write at that moment, and asking for it changes nothing: the run goes
// on to the same rescue.
TEST(Rescue, TheHeldWorkIsTheRescueSetAndAskingForItChangesNothing) {
    const fs::path base = testing_support::fresh_dir();
    const SetFiles want = stored_and_saved(resting, base);
    struct Case {
        std::string what;
        std::string script;
        std::uint64_t peek_ms;
        bool kept;  // a set is held, and the rescue writes one
    };
    std::vector<Case> cases = {
        {"at the start banner", Script().wait(200).text(), 100, false},
        {"an empty bank", editor.start(), 600, false},
    };
    // Moments over more than one pass of the main loop, the cursor box up at some.
    for (std::uint64_t at_ms = 700; at_ms < 730; at_ms += 3) cases.push_back({"at " + std::to_string(at_ms), resting, at_ms, true});
    int n = 0;
    for (const Case& c : cases) {
        const fs::path dir = base / ("held-" + std::to_string(++n));
        fs::create_directories(dir.string() + ".held");
        fs::create_directory(dir);
        const Outcome o = run_editor(dir, c.script, end_ms, Ending::stop, pc::OnFault::stop_handler, {}, c.peek_ms);
        EXPECT_EQ(o.status, 143) << c.what;
        const fs::path held = dir.string() + ".held";
        EXPECT_EQ(testing_support::text_file(held / "held.unsaved"), c.kept ? "11" : "00") << c.what;
        if (!c.kept) {
            EXPECT_EQ(names_in(held), std::set<std::string>{"held.unsaved"}) << c.what;
            EXPECT_EQ(names_in(dir), std::set<std::string>{}) << c.what;
            continue;
        }
        for (const auto& [ext, bytes] : want) EXPECT_EQ(testing_support::read_file(held / ("held" + ext)), bytes) << c.what << ext;
        EXPECT_EQ(o.err, kept_as("rescue1")) << c.what;
        expect_only_set(dir, "rescue1", want, c.what);
    }
}

TEST(Rescue, WhileEveryQuestionIsAskedTheSetHoldsTheObjectBeingEdited) {
    // Each command stopped in the middle of its question (or of what it shows instead of the
    // editor's screen), the two cells still unstored unless the command stores them first. The
    // preview and the view of all objects show other objects where the working copy was.
    struct Case {
        const char* what;
        std::string keys;
    };
    const Case cases[] = {
        {"s, a name half typed", Script().key("s", 20).type("ab")},
        {"l, the name prompt", Script().key("l", 20)},
        {"c, Source", Script().key("c", 20)},
        {"c, Destin", Script().key("c", 20).key("1", 20)},
        {"F5, Source", Script().key("F5", 20)},
        {"F5, Destin", Script().key("F5", 20).key("3", 20).key("F5", 20)},
        {"F2, Source Object", Script().key("F2", 20)},
        {"f, Flip", Script().key("f", 20)},
        {"Esc, the quit question", Script().key("Esc", 20)},
        {"a, the preview playing object 1", Script().key("a", 20).key("1", 20).key("1", 20).key("1", 20)},
        {"v, the view of all objects", Script().key("v", 20)},
        {"F1, the help screen", Script().key("F1", 20)},
        {"F8, the layout screen", Script().key("F8", 20)},
    };
    const fs::path base = testing_support::fresh_dir();
    const SetFiles want = stored_and_saved(resting, base);
    int n = 0;
    for (const Case& c : cases) {
        for (const Ending ending : {Ending::stop, Ending::out_of_memory}) {
            const std::string what = std::string(c.what) + ", " + what_of(ending);
            const fs::path dir = base / ("case-" + std::to_string(++n));
            fs::create_directory(dir);
            const Outcome o = run_editor(dir, resting + c.keys, end_ms, ending, pc::OnFault::stop_handler);
            EXPECT_EQ(o.status, ending == Ending::stop ? 143 : fault_escaped) << what;
            EXPECT_EQ(o.err, kept_as("rescue1")) << what;
            expect_only_set(dir, "rescue1", want, what);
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
        EXPECT_FALSE(fs::exists(dir.string() + ".state")) << c.what;
    }
}

TEST(Rescue, AnExistingSetIsNeverReplaced) {
    const fs::path dir = testing_support::fresh_dir();
    // rescue1 is there in part (a dangling link counts), rescue2 in a file of someone else's.
    fs::create_symlink("nowhere", dir / "rescue1.dat");
    ASSERT_TRUE(testing_support::write_file(dir / "rescue2.std", "not ours"));
    const Outcome first = run_editor(dir, painting, end_ms, Ending::stop, pc::OnFault::stop_handler);
    EXPECT_EQ(first.status, 143);
    EXPECT_EQ(first.err, kept_as("rescue3"));
    EXPECT_EQ(testing_support::text_file(dir / "rescue2.std"), "not ours");
    // A second rescue goes beside the first.
    const Outcome second = run_editor(dir, painting, end_ms, Ending::out_of_memory, pc::OnFault::stop_handler);
    EXPECT_EQ(second.err, kept_as("rescue4"));
    auto want = set_files("rescue3");
    want.merge(set_files("rescue4"));
    want.insert({"rescue1.dat", "rescue2.std"});
    EXPECT_EQ(names_in(dir), want);

    // With the first nine names taken, the tenth.
    for (int n = 5; n <= 9; ++n) ASSERT_TRUE(testing_support::write_file(dir / ("rescue" + std::to_string(n) + ".inf"), "x"));
    const Outcome tenth = run_editor(dir, painting, end_ms, Ending::stop, pc::OnFault::stop_handler);
    EXPECT_EQ(tenth.status, 143);
    EXPECT_EQ(tenth.err, kept_as("rescue10"));
    EXPECT_TRUE(fs::exists(dir / "rescue10.std"));
    EXPECT_FALSE(fs::exists(dir.string() + ".state"));
}

TEST(Rescue, WhereTheDirectoryTakesNoSetTheUsersStateDirectoryDoes) {
    const fs::path base = testing_support::fresh_dir();
    const SetFiles want = stored_and_saved(painting, base);
    const fs::path home = base / "home", xdg = base / "xdg";
    const std::string xdg_set = (xdg / "pixane").string();
    const std::string home_set = (home / ".local/state/pixane").string();
    const auto kept_in = [](const std::string& dir, const std::string& name) {
        return "pixane: the bank and the map are kept as " + dir + "/" + name + " (l " + name + " loads them in " + dir + ")\n";
    };
    // The directories made on the way, each the user's alone.
    const std::vector<fs::path> made_by_xdg = {xdg, xdg / "pixane"};
    const std::vector<fs::path> made_by_home = {home / ".local", home / ".local/state", home / ".local/state/pixane"};
    struct Case {
        const char* what;
        bool all_names_taken;  // rescue1 .. rescue99 in the editor's own directory
        Surroundings around;
        std::string state_set;  // where the set goes
        std::string line;
        const std::vector<fs::path>* made;
    };
    const Case cases[] = {
        {"all 99 names taken, XDG_STATE_HOME", true, {{{"XDG_STATE_HOME", xdg.string()}, {"HOME", home.string()}}},
         xdg_set, kept_in(xdg_set, "rescue1"), &made_by_xdg},
        {"the directory gone, XDG_STATE_HOME", false, {{{"XDG_STATE_HOME", xdg.string()}}, true},
         xdg_set, kept_in(xdg_set, "rescue1"), &made_by_xdg},
        {"the directory gone, HOME", false, {{{"XDG_STATE_HOME", std::nullopt}, {"HOME", home.string()}}, true},
         home_set, kept_in(home_set, "rescue1"), &made_by_home},
        {"the directory gone, XDG_STATE_HOME relative", false, {{{"XDG_STATE_HOME", "xdg"}, {"HOME", home.string()}}, true},
         home_set, kept_in(home_set, "rescue1"), &made_by_home},
    };
    for (const Case& c : cases) {
        fs::remove_all(home);
        fs::remove_all(xdg);
        fs::create_directory(home);
        const fs::path dir = base / "run";
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (int n = 1; c.all_names_taken && n <= 99; ++n)
            ASSERT_TRUE(testing_support::write_file(dir / ("rescue" + std::to_string(n) + ".map"), "x"));
        const auto before = names_in(dir);
        const Outcome o = run_editor(dir, painting, end_ms, Ending::stop, pc::OnFault::stop_handler, c.around);
        EXPECT_EQ(o.status, 143) << c.what;
        EXPECT_EQ(o.err, c.line) << c.what;
        expect_only_set(c.state_set, "rescue1", want, c.what);
        for (const fs::path& made : *c.made) {
            struct stat st {};
            ASSERT_EQ(::stat(made.c_str(), &st), 0) << c.what << ": " << made;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what << ": " << made;
        }
        if (c.all_names_taken) {
            EXPECT_EQ(names_in(dir), before) << c.what;
        }
    }

    // A set there already stays; the next name is taken, in a directory the user made.
    fs::remove_all(xdg);
    fs::create_directories(xdg / "pixane");
    fs::permissions(xdg / "pixane", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(testing_support::write_file(xdg / "pixane" / "rescue1.inf", "kept before"));
    fs::create_directory(base / "run");
    const Outcome second = run_editor(base / "run", painting, end_ms, Ending::out_of_memory, pc::OnFault::stop_handler,
                                      {{{"XDG_STATE_HOME", xdg.string()}}, true});
    EXPECT_EQ(second.status, fault_escaped);
    EXPECT_EQ(second.err, kept_in(xdg_set, "rescue2"));
    EXPECT_EQ(testing_support::text_file(xdg / "pixane" / "rescue1.inf"), "kept before");
    EXPECT_EQ(testing_support::read_file(xdg / "pixane" / "rescue2.std"), want.at(".std"));
    EXPECT_EQ(fs::status(xdg / "pixane").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST(Rescue, WithNoPlaceLeftTheLineSaysWhyForBoth) {
    const fs::path base = testing_support::fresh_dir();
    // A file where the state directory would be made.
    ASSERT_TRUE(testing_support::write_file(base / "xdg", "a file"));
    ASSERT_TRUE(fs::create_directory(base / "made"));
    ASSERT_TRUE(testing_support::write_file(base / "made" / "pixane", "a file"));
    const std::string gone = "rescue1.map: No such file or directory";
    struct Case {
        const char* what;
        Surroundings around;
        std::string why;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME is a file", {{{"XDG_STATE_HOME", (base / "xdg").string()}}, true},
         gone + "; " + (base / "xdg").string() + "/pixane: Not a directory"},
        {"its pixane is a file", {{{"XDG_STATE_HOME", (base / "made").string()}}, true},
         gone + "; " + (base / "made").string() + "/pixane: not a directory of this user's"},
        {"no HOME", {{{"XDG_STATE_HOME", std::nullopt}, {"HOME", std::nullopt}}, true},
         gone + "; no state directory (HOME is not set)"},
    };
    for (const Case& c : cases) {
        const fs::path dir = base / "run";
        fs::create_directory(dir);
        const Outcome o = run_editor(dir, painting, end_ms, Ending::stop, pc::OnFault::stop_handler, c.around);
        EXPECT_EQ(o.status, 143) << c.what;
        EXPECT_EQ(o.err, "pixane: the bank and the map could not be kept: " + c.why + "\n") << c.what;
        EXPECT_EQ(names_in(base), (std::set<std::string>{"made", "xdg"})) << c.what;
        EXPECT_EQ(names_in(base / "made"), std::set<std::string>{"pixane"}) << c.what;
    }
}
