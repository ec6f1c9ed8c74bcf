#pragma once
// The helpers of the S and L commands: the byte images of the four files, the name prompt, and
// the save of a set, which puts its files in place only once every one of them is written.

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
// the .dat and .inf up to their end. Whatever they do not reach keeps its value. The .map is
// read number by number, never more than its 10000 numbers however long its lines are.
void read_map_text(std::span<const std::uint8_t> text);
void read_map_stream(std::FILE* stream);
void read_dat_image(std::span<const std::uint8_t> image);
void read_inf_image(std::span<const std::uint8_t> image);

// --- the name prompt (files_prompt.cpp) ------------------------------------------------------

inline constexpr std::size_t name_chars = 8;

// Asks for the base name on row 22. False when the user left the prompt with Esc; the prompt
// line is then blanked with `blank_width` spaces.
bool ask_filename(char (&name)[name_chars + 1], int blank_width);
void blank_prompt(int blank_width);

// --- the save itself (files.cpp) -------------------------------------------------------------

// The bank as last stored and the layout map as BASE.map, BASE.std, BASE.inf and BASE.dat, all
// or none: whoever loads BASE next finds the whole old set or the whole new one. Returns null,
// or the message of the file that could not be written (the files of BASE then stay as they
// were). `s` calls it with the typed name; the rescue set with a name of its own.
const char* save_set(const std::string& base);
