#pragma once
// What every set of files the editor saved during a session must show, whatever the session
// did: only values the editor itself makes, and nothing written where no command writes.

#include <filesystem>
#include <string>
#include <vector>

namespace soak {

// One line for each thing wrong with the files in `dir` (none when all is well):
//  - NAME.inf: 27200 bytes; every flag 0 or 1; w, h, n, c, rowflag and pixel bytes 256..259 at 0;
//  - NAME.std: 25600 bytes, block k the pixels of record k of NAME.inf;
//  - NAME.dat: 660 bytes; posx, posy 100, reserved bytes 0, objcount not below 0, every slot the
//    offset of its own record;
//  - NAME.map: 10000 "%d\n" lines, cells of rows 0..49 in -1..99, rows 50..99 at 0;
//  - no temporary of a save left behind.
std::vector<std::string> saved_file_problems(const std::filesystem::path& dir);

// How many complete sets (all four files) the directory holds.
int saved_sets(const std::filesystem::path& dir);

}  // namespace soak
