#pragma once
// Drives the editor through the headless host for the tests of its object commands: a script
// builder, and readers for what a run leaves behind.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bankfile/bankfile.h"
#include "support/editor_steps.h"
#include "support/run.h"
#include "support/script.h"

namespace objcmds_test {

// The bank files as the shared model has them; a run starts from Bank::fresh() with changes.
using bankfile::Bank;
using bankfile::Pixels;
using bankfile::Record;

// Reads NAME.inf and NAME.dat of a save; fails the test when they are missing or short.
Bank read_bank(const testing_support::Run& run, const std::string& name);

// A pattern with no zero pixel and no symmetry, different for every seed.
Pixels pattern(int seed);
Pixels mirrored_left_right(const Pixels& p);
Pixels mirrored_top_bottom(const Pixels& p);
// One pixel step of the cursor-key shift: dr, dc in -1..1; what is pushed out is lost.
Pixels shifted(const Pixels& p, int dr, int dc);

// The working copy and the zoomed grid read back from a dump.
Pixels working_copy(const std::vector<std::uint8_t>& dump);
Pixels zoomed_grid(const std::vector<std::uint8_t>& dump);
// Text row 24, where the object commands ask and answer, all 40 columns.
std::string prompt_row(const std::vector<std::uint8_t>& dump);
// The status line "fg:%d" of the current object.
std::string flag_line(const std::vector<std::uint8_t>& dump);

// The editor's steps as these tests take them: each click ends with the mouse parked off the
// grid, so that the cursor box covers nothing the tests read.
inline const testing_support::EditorSteps editor{{}, {.x = 160, .y = 160, .after_clicks = true}};

// A script for one run of the editor, built of the editor's steps: it starts past the banner
// and every step leaves the main loop time for a pass of its own.
class Session {
public:
    Session() : script_(editor.start()) {}
    // A key the main loop takes, or an answer to a question.
    Session& key(const std::string& name) { return then(editor.key(name)); }
    // Several keys typed at once, all waiting before anyone reads them.
    Session& burst(const std::vector<std::string>& names);
    Session& wait(int ms);
    // Waits until the script's clock reads `ms`; now() is where the next command will fall.
    Session& until(int ms);
    int now() const { return script_.now(); }
    // One stroke with the left button on grid cell (r, c).
    Session& paint_cell(int r, int c) { return then(editor.paint_cell(r, c)); }
    Session& dump(const std::string& file);
    Session& save_as(const std::string& name) { return then(editor.save_as(name)); }
    Session& load(const std::string& name) { return then(editor.load(name)); }
    // Esc, y, and the run; it must end well.
    testing_support::Run run(const std::filesystem::path& dir = {});

private:
    Session& then(const testing_support::Script& steps) {
        script_.then(steps);
        return *this;
    }

    testing_support::Script script_;
};

// Directories for the runs of one test, each its own, under the test's fresh directory.
class RunDirs {
public:
    RunDirs();
    std::filesystem::path next();

private:
    std::filesystem::path root_;
    int count_ = 0;
};

// A session that starts by loading `bank`, written into `dir` under the name B.
Session loading(const std::filesystem::path& dir, const Bank& bank);

// The dump a run left under this name.
std::vector<std::uint8_t> dumped(const testing_support::Run& run, const std::string& file);

}  // namespace objcmds_test
