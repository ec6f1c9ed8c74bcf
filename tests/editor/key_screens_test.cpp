// The editor's screens as a page shows their keys: which one the query names while the editor
// waits in each of its places, and the keys of each as the editor's own tables give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dos.h"
#include "editor/pixane.h"
#include "editor_screen.h"
#include "host_headless/headless_host.h"
#include "host_headless/script.h"
#include "pc/machine.h"

using namespace editor_testing;

namespace {

// The headless host, noting the screen that stands (and a line being read) at every call where
// the editor waits or polls.
class ScreenWatch final : public pc::Host {
public:
    explicit ScreenWatch(headless::Script script) : inner_(std::move(script)) {}

    void attach(pc::Machine& machine) override {
        machine_ = &machine;
        inner_.attach(machine);
    }
    std::uint64_t now_ns() override { return inner_.now_ns(); }
    void idle_poll(pc::PollKind kind, std::uint64_t ns, std::uint64_t next_frame_ns) override {
        note();
        inner_.idle_poll(kind, ns, next_frame_ns);
    }
    void wait_until(std::uint64_t deadline_ns) override {
        note();
        inner_.wait_until(deadline_ns);
    }
    void wait_input(std::uint64_t deadline_ns) override {
        note();
        inner_.wait_input(deadline_ns);
    }
    void present(std::uint64_t frame_index, const pc::Frame& frame) override { inner_.present(frame_index, frame); }
    void speaker(std::uint32_t hz) override { inner_.speaker(hz); }

    // The screens in turn, each named once as long as it stood.
    const std::vector<std::string>& seen() const { return seen_; }

private:
    void note() {
        std::string now = dos::key_screens()[machine_->key_screen()].name;
        if (machine_->reading_line()) now += ", a line";
        if (seen_.empty() || seen_.back() != now) seen_.push_back(now);
    }

    headless::HeadlessHost inner_;
    pc::Machine* machine_ = nullptr;
    std::vector<std::string> seen_;
};

// The editor's state is module-level: every run starts from the values it had at load time.
std::vector<std::uint8_t> capture() {
    std::vector<std::uint8_t> s;
    for (const module_variable& v : module_state()) {
        const auto* bytes = static_cast<const std::uint8_t*>(v.at);
        s.insert(s.end(), bytes, bytes + v.bytes);
    }
    return s;
}
const std::vector<std::uint8_t> initial_state = capture();

std::vector<std::string> screens_of(const std::string& script) {
    std::size_t at = 0;
    for (const module_variable& v : module_state()) {
        std::memcpy(v.at, initial_state.data() + at, v.bytes);
        at += v.bytes;
    }
    auto parsed = headless::parse_script(script);
    EXPECT_TRUE(std::holds_alternative<headless::Script>(parsed));
    ScreenWatch host(std::get<headless::Script>(std::move(parsed)));
    pc::Machine machine(host);
    machine.terminal_out = std::tmpfile();
    machine.terminal_err = std::tmpfile();
    pc::install_machine(&machine);
    EXPECT_EQ(pc::run_program(machine), 0);
    pc::install_machine(nullptr);
    std::fclose(machine.terminal_out);
    std::fclose(machine.terminal_err);
    return host.seen();
}

const dos::KeyScreen& screen_named(std::string_view name) {
    for (const dos::KeyScreen& s : dos::key_screens())
        if (s.name == name) return s;
    ADD_FAILURE() << "no screen " << name;
    return dos::key_screens()[0];
}

std::vector<std::uint16_t> words_of(const dos::KeyScreen& s) {
    std::vector<std::uint16_t> words;
    for (const dos::ShownKeys& g : s.groups)
        for (const dos::ShownKey& k : g.keys) words.push_back(k.word);
    return words;
}

}  // namespace

TEST(KeyScreens, EachPlaceOfTheEditorNamesTheScreenOfTheKeysItTakes) {
    const struct {
        const char* keys;  // given one by one from the main loop
        std::vector<std::string> screens;  // what stands from the first key on, back in the main loop last
    } cases[] = {
        {"Esc n", {"quit", "commands"}},
        {"c Esc", {"digits", "commands"}},
        {"F2 1 Esc", {"digits", "commands"}},
        {"F5 3", {"digits", "commands"}},
        {"f x", {"flip", "commands"}},
        {"a 0 0 1 Space", {"digits", "commands"}},
        {"s a Backspace Esc", {"name, a line", "commands"}},
        {"l Esc", {"name, a line", "commands"}},
        {"F1 Space", {"any key", "commands"}},
        {"v Space", {"any key", "commands"}},
        {"F8 KP+ i k q Space", {"layout", "any key", "commands"}},
        {"u g KP+ KP- PgDn PgUp Right", {}},
    };
    for (const auto& c : cases) {
        Script s = editor.start();
        std::string keys = c.keys;
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t end = std::min(keys.find(' ', at), keys.size());
            s = s + editor.key(keys.substr(at, end - at));
            at = end + 1;
        }
        std::vector<std::string> want = {"any key", "commands"};  // the banner, the main loop
        want.insert(want.end(), c.screens.begin(), c.screens.end());
        want.push_back("quit");
        EXPECT_EQ(screens_of(s + editor.quit()), want) << c.keys;
    }
}

TEST(KeyScreens, TheMainLoopShowsEveryKeyOfItsKeyTableOnce) {
    std::vector<std::uint16_t> commands = words_of(screen_named("commands"));
    std::vector<std::uint16_t> table(key_table_words().begin(), key_table_words().end());
    std::sort(commands.begin(), commands.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(commands, table);
}
