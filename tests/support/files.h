#pragma once
// Reading and writing whole files, the one way every test does it.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a file; empty when it is missing or cannot be read.
Bytes read_file(const std::filesystem::path& path);
// The same as text.
std::string text_file(const std::filesystem::path& path);

// Writes the whole file anew; false when it cannot. (No test framework here: the fuzzers' tools
// use these too.)
bool write_file(const std::filesystem::path& path, const Bytes& bytes);
bool write_file(const std::filesystem::path& path, std::string_view text);

// The names in a directory (not below it), in order.
std::set<std::string> names_in(const std::filesystem::path& dir);

// A file of the data the tests carry with them (tests/data).
std::filesystem::path data_file(const std::string& name);

}  // namespace testing_support
