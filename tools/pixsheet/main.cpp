// pixsheet: sprite sheets in and out of the pixane editor's files.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "errors.h"
#include "terminal_text.h"

// Runs the one action the command line names and turns its outcome into the exit status. Errors
// arrive here as exceptions, and their texts pass through for_terminal on the way to stderr.
int main(int argc, char** argv) {
    using namespace pixsheet;
    // Leaves out the program's name; the views point into argv, which outlasts them.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        const CommandLine line = parse_command_line(args);
        switch (line.action) {
            case Action::help: std::fputs(usage_text, stdout); break;
            case Action::version: std::fputs(version_text, stdout); break;
            case Action::export_sheet: export_sheet(line); break;
            case Action::import_sheet: import_sheet(line); break;
            case Action::import_map: import_map(line); break;
            case Action::render_map: render_map(line); break;
            case Action::render_gif: render_gif(line); break;
            case Action::atlas: write_atlas(line); break;
            case Action::animate: write_animation(line); break;
            case Action::c_source: write_c_source(line); break;
        }
        // Inside the try, so that an exception from this check also ends in an error status.
        check_standard_output();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pixsheet: %s\n", for_terminal(e.what()).c_str());
        return exit_bad_usage;
    } catch (const InputError& e) {
        std::fprintf(stderr, "pixsheet: %s\n", for_terminal(e.what()).c_str());
        return exit_bad_input;
    } catch (const std::exception& e) {
        // Handlers are tried in order, so the general one stands last; running out of memory, for
        // one, ends here with the status for bad input.
        std::fprintf(stderr, "pixsheet: %s\n", for_terminal(e.what()).c_str());
        return exit_bad_input;
    }
    return exit_ok;
}
