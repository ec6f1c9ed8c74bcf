#pragma once
// An emulated PC inside the fuzzing process, for the targets that run the programs' own code
// (the load, the players' readers). Its host keeps virtual time and never ends the run, so one
// machine serves every input of a fuzzing session.

#include <filesystem>
#include <string_view>

#include "pc/machine.h"

namespace fuzzing {

// The machine, made and installed on the first call; the program output it prints goes nowhere.
pc::Machine& machine();

// Puts keys into the BIOS buffer as if typed: each character as its key, '\r' as Enter.
void type(std::string_view keys);

// While one lives, the current directory is one of the process's own under the system's
// temporary area, where a target writes the files the code under test opens by name. The fuzzer
// goes back to its own directory in between, where its corpus paths lead.
class InScratchDirectory {
public:
    InScratchDirectory();
    ~InScratchDirectory();
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// Ends the process through a crash the fuzzer reports, naming the property that failed.
[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

}  // namespace fuzzing
