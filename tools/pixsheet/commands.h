#pragma once
// The commands. Each throws InputError for bad input and writes all its files or none.

#include "command_line.h"

namespace pixsheet {

void export_sheet(const CommandLine& line);
void import_sheet(const CommandLine& line);
void import_map(const CommandLine& line);
void render_map(const CommandLine& line);
void render_gif(const CommandLine& line);
void write_atlas(const CommandLine& line);
void write_animation(const CommandLine& line);
void write_c_source(const CommandLine& line);

// Whatever went to standard output reached it; InputError when it did not (a full disk, a
// closed pipe).
void check_standard_output();

}  // namespace pixsheet
