#pragma once
// What a pixsheet command line asks for.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pixsheet {

enum class Action { help, version, export_sheet, import_sheet, import_map, render_map, render_gif };

struct CommandLine {
    Action action = Action::help;
    std::vector<std::string> operands;  // the file names, in order
    int scale = 1;
    bool grid = false;
    bool used = false;
    bool force = false;
    bool inf = false;
    bool map = false;
    std::optional<std::string> tmx;
};

// The arguments after the program's name. Throws UsageError.
CommandLine parse_command_line(std::span<const std::string_view> args);

extern const char usage_text[];
extern const char version_text[];

}  // namespace pixsheet
