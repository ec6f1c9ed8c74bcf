/*
 * Reads and writes whole files in binary mode, so line ends pass unchanged. The Bytes overload of
 * write_file views its bytes as text and calls the other, where the writing is done.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>

namespace testing_support {

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // On a stream that did not open, the first iterator already equals the end, hence the empty
    // result.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
    return write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so an error that shows only then is still in the state returned
    // below.
    out.close();
    return static_cast<bool>(out);
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::filesystem::path data_file(const std::string& name) {
    return std::filesystem::path(PIXANE_SOURCE_DIR) / "tests" / "data" / name;
}

}  // namespace testing_support
