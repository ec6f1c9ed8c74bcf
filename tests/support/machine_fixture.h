/*
 * Gives each test a machine on a headless host, booted with an empty script in SetUp and
 * uninstalled in TearDown. A test with its own script calls boot() itself.
 */
#pragma once
// An emulated PC on the headless host, in-process, driven by a script given as text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "host_headless/headless_host.h"
#include "pc/machine.h"

namespace testing_support {

class MachineTest : public ::testing::Test {
protected:
    void boot(const std::string& script = "") {
        auto parsed = headless::parse_script(script);
        // A failed ASSERT returns from boot() only, so a test that called it goes on running.
        ASSERT_TRUE(std::holds_alternative<headless::Script>(parsed));
        host_ = std::make_unique<headless::HeadlessHost>(std::get<headless::Script>(std::move(parsed)));
        machine_ = std::make_unique<pc::Machine>(*host_);
        machine_->terminal_out = std::tmpfile();
        machine_->terminal_err = std::tmpfile();
        pc::install_machine(machine_.get());
    }
    void SetUp() override { boot(); }
    void TearDown() override {
        // machine_ is still null if the first script did not parse, and then there are no streams
        // to close.
        if (machine_) {
            std::fclose(machine_->terminal_out);
            std::fclose(machine_->terminal_err);
        }
        pc::install_machine(nullptr);
    }
    pc::Machine& m() { return *machine_; }
    std::uint64_t now() { return machine_->now(); }
    static std::string contents(std::FILE* f) {
        std::string s;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
        return s;
    }

    // Declared before machine_, which is built on it, and so destroyed after it.
    std::unique_ptr<headless::HeadlessHost> host_;
    std::unique_ptr<pc::Machine> machine_;
};

}  // namespace testing_support
