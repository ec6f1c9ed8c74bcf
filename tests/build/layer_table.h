#pragma once
// The layer table of common/README.md, and every #include of a source tree held against it.
// The table is the one the README shows; nothing here keeps a copy of it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace layers {

struct Row {
    std::string name;                   // as the first column has it: `pc/` (a folder), `dos.h` (a file)
    std::vector<std::string> includers; // every name in backquotes in the last column
    int line = 0;                       // the row's line in the README
};

using Table = std::vector<Row>;

// The rows of the table headed "| folder | what lives there | who may include it |" in the
// text of a README; nothing, with the reason in `error`, when there is no such table or a row
// does not name its folder in backquotes.
std::optional<Table> read_table(const std::string& readme, std::string& error);

// Every #include of the C and C++ files under `root` that breaks the table, as
// "FILE:LINE: what it includes, and the rule it breaks"; then every name of the table that is
// no file or folder of the tree, and every file of common/ that is in no row. Leaves out
// tests/ (the tests include anything), hidden folders, node_modules and build trees.
std::vector<std::string> check_tree(const std::filesystem::path& root, const Table& table);

}  // namespace layers
