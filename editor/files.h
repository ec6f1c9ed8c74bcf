#pragma once
// The helpers of the S and L commands: the byte images of the four files, the name prompt, and
// the writer that puts a set of files in place only once every one of them is written.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

using file_bytes = std::vector<std::uint8_t>;

// --- the images of the bank (files_images.cpp) ----------------------------------------------

// NAME.map: layarr as 10000 "%d\n" lines, map row y outer, column x inner.
file_bytes map_text();
// NAME.std: bytes 0..255 of every record's pixels, in object-number order.
file_bytes std_image();
// NAME.inf: the 100 records whole, in object-number order.
file_bytes inf_image();
// NAME.dat: the row table as it is held.
file_bytes dat_image();

// A load takes each file as far as it goes: the .map up to the first thing that is no number,
// the .dat and .inf up to their end. Whatever they do not reach keeps its value.
void read_map_text(std::span<const std::uint8_t> text);
void read_dat_image(std::span<const std::uint8_t> image);
void read_inf_image(std::span<const std::uint8_t> image);

// --- the name prompt (files_prompt.cpp) ------------------------------------------------------

inline constexpr std::size_t name_chars = 8;

// Asks for the base name on row 22. False when the user left the prompt with Esc; the prompt
// line is then blanked with `blank_width` spaces.
bool ask_filename(char (&name)[name_chars + 1], int blank_width);
void blank_prompt(int blank_width);

// --- the save itself (files.cpp) -------------------------------------------------------------

// The bank as last stored and the layout map as BASE.map, BASE.std, BASE.inf and BASE.dat.
// Returns null, or the message of the file that could not be written (the files of BASE then
// stay as they were). `s` calls it with the typed name; the rescue set with a name of its own.
const char* save_set(const std::string& base);

// --- putting files in place (files_replace.cpp) ----------------------------------------------

// One file of a save. Its bytes go to a temporary beside it, which takes the file's name only
// when the whole set has been written and closed.
struct replacement {
    std::string name;     // NAME.ext
    const char* message;  // what the editor says when this file cannot be written
    std::string temp;     // the temporary, once created
    std::FILE* stream = nullptr;
};

// Creates the temporary; false when the file could not be written (a directory or a read-only
// file of that name, a directory that takes no new files).
bool open_replacement(replacement& file);
bool write_replacement(replacement& file, std::span<const std::uint8_t> bytes);
bool close_replacement(replacement& file);
// Gives the temporary the file's name.
bool commit_replacement(replacement& file);
// Closes and removes the temporary, if there is one; the file of that name stays as it was.
void discard_replacement(replacement& file);
