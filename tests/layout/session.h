#pragma once
// What the layout and clipboard tests share: the editor's steps as they take them, a bank written
// as the editor's own files for it to load, and the files it saves read back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bankfile/bankfile.h"
#include "support/bank_files.h"
#include "support/editor_steps.h"
#include "support/run.h"
#include "support/screen_text.h"
#include "support/script.h"

namespace layout_tests {

using testing_support::Script;
namespace screen = testing_support::editor_screen;

// Every click ends with the mouse at the bottom right, where the cursor covers only the last
// text row on either screen.
inline const testing_support::EditorSteps editor{{}, {.x = 310, .y = 199, .after_clicks = true}};

// --- a bank for the editor to load ----------------------------------------------------------

// Pixel (i, k) of object `number` in the banks the tests write: no two objects, and no two
// pixels of one object's line, share a colour.
std::uint8_t pattern(int number, int i, int k);

// The shared model, starting fresh as the editor does.
struct Bank : bankfile::Bank {
    Bank() : bankfile::Bank(bankfile::Bank::fresh()) {}
    // Object `number` filled with its pattern, with this flag (1: holds data).
    void use(int number, int flag = 1);
};

// Writes `bank` as T.map, T.inf and T.dat in a fresh directory and runs the editor on: past the
// banner (the mouse then put at its rest), load T, then `body`.
testing_support::Run run_loaded(const Bank& bank, const std::string& body);

// --- what a save left -----------------------------------------------------------------------

using testing_support::Saved;
Saved saved(const testing_support::Run& run, std::string_view name);

// --- the screen -----------------------------------------------------------------------------

using testing_support::block;
// Object `number` of a test bank, as a 16 x 16 block.
std::vector<std::uint8_t> picture(int number);
std::vector<std::uint8_t> empty_block();

}  // namespace layout_tests
