// S and L: the editor's whole state as NAME.map, NAME.std, NAME.inf and NAME.dat.
#include <filesystem>
#include <string>

#include "files.h"
#include "pixane.h"

namespace {

// The spaces that blank the prompt line after each command, as many as it always printed.
constexpr int save_blank = 39;
constexpr int load_blank = 41;

// The load's three streams.
std::FILE* mapin = nullptr;
std::FILE* in = nullptr;      // NAME.inf
std::FILE* indata = nullptr;  // NAME.dat

// The save's failure: leave every file of that name as it was; the message of the file.
const char* abandon_save(const replacement& failed, std::span<replacement* const> files) {
    for (replacement* file : files) discard_replacement(*file);
    return failed.message;
}

// As DOS's fopen in "rb" mode, which would not open a directory either.
std::FILE* open_for_reading(const std::string& name) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return nullptr;
    return std::fopen(name.c_str(), "rb");
}

// Everything a stream holds from where it stands; a load takes each file as far as it goes.
file_bytes read_stream(std::FILE* stream) {
    file_bytes bytes;
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stream)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

void close_load_streams() {
    for (std::FILE** stream : {&mapin, &in, &indata}) {
        if (*stream != nullptr) std::fclose(*stream);
        *stream = nullptr;
    }
}

}  // namespace

const char* save_set(const std::string& base) {
    // The save's four streams, each on a temporary until the whole set is written.
    replacement map{base + ".map", "Cannot open Standard file.\n", {}};
    replacement stdfile{base + ".std", "Cannot open Standard file.\n", {}};  // NAME.std ("std" is the C++ library's name)
    replacement out{base + ".inf", "Cannot open output file.\n", {}};
    replacement outdata{base + ".dat", "Cannot open output file.\n", {}};
    replacement* const all[] = {&map, &stdfile, &out, &outdata};

    for (replacement* file : all)
        if (!open_replacement(*file)) return abandon_save(*file, all);

    // The bank as last stored: strokes on the working copy since then are not in it.
    const struct {
        replacement& file;
        file_bytes bytes;
    } writes[] = {
        {map, map_text()},
        {outdata, dat_image()},
        {out, inf_image()},
        {stdfile, std_image()},
    };
    for (const auto& write : writes)
        if (!write_replacement(write.file, write.bytes)) return abandon_save(write.file, all);

    for (replacement* file : {&map, &out, &outdata, &stdfile})
        if (!close_replacement(*file)) return abandon_save(*file, all);
    for (replacement* file : all)
        if (!commit_replacement(*file)) return abandon_save(*file, all);
    return nullptr;
}

int filewrite2() {
    char name[name_chars + 1];
    if (!ask_filename(name, save_blank)) return 1;
    if (const char* message = save_set(name)) {
        // Every file of that name stays as it was.
        dos::eprintf("%s", message);
        return 1;
    }
    blank_prompt(save_blank);
    return 1;
}

int fileread2() {
    char name[name_chars + 1];
    if (!ask_filename(name, load_blank)) return 1;
    const std::string base = name;

    struct {
        std::FILE*& stream;
        std::string name;
        const char* message;
    } const opens[] = {
        {mapin, base + ".map", "Cannot open Standard file.\n"},
        {in, base + ".inf", "Cannot open input file.\n"},
        {indata, base + ".dat", "Cannot open output file.\n"},
    };
    for (const auto& open : opens) {
        open.stream = open_for_reading(open.name);
        if (open.stream == nullptr) {
            dos::eprintf("%s", open.message);
            close_load_streams();
            return 1;
        }
    }

    // Only now, with all three files open, does the bank give way to them: a mistyped name
    // or a missing file costs nothing.
    ClearData();
    read_map_text(read_stream(mapin));
    read_dat_image(read_stream(indata));
    read_inf_image(read_stream(in));
    close_load_streams();

    blank_prompt(load_blank);
    return 1;
}
